# Debian's own source package of a library, fetched once with `apt-get source` into a
# cache under build/third_party that every build directory shares.

# Sets <out_var> to the unpacked source of <package> <version>, fetching it first when it
# is not there. <marker> is a file the unpacked tree must hold.
function(debian_source package version marker out_var)
  set(cache ${PROJECT_SOURCE_DIR}/build/third_party/${package})
  set(source ${cache}/${package}-${version})
  # Several build directories may configure at once: one fetches, the others wait.
  if(NOT EXISTS ${source}/${marker})
    file(MAKE_DIRECTORY ${cache})
    file(LOCK ${cache}/.lock GUARD FUNCTION TIMEOUT 900 RESULT_VARIABLE lock_error)
    if(lock_error)
      message(FATAL_ERROR "${package}: cannot lock ${cache}: ${lock_error}")
    endif()
    if(NOT EXISTS ${source}/${marker})
      # Unpack beside the cache and move in whole, so a broken fetch leaves nothing behind.
      set(fetch ${cache}/fetch)
      file(REMOVE_RECURSE ${fetch})
      file(MAKE_DIRECTORY ${fetch})
      message(STATUS "${package}: apt-get source ${package} into ${cache}")
      execute_process(COMMAND apt-get source ${package}
        WORKING_DIRECTORY ${fetch}
        RESULT_VARIABLE fetch_result OUTPUT_VARIABLE fetch_output ERROR_VARIABLE fetch_output)
      if(NOT fetch_result EQUAL 0 OR NOT EXISTS ${fetch}/${package}-${version}/${marker})
        file(GLOB found LIST_DIRECTORIES true RELATIVE ${fetch} ${fetch}/${package}-*)
        file(REMOVE_RECURSE ${fetch})
        message(FATAL_ERROR
          "${package} ${version}: apt-get source failed or gave '${found}'.\n"
          "Run scripts/setup-jpeg-source as root (it adds the deb-src entries), then configure again.\n"
          "${fetch_output}")
      endif()
      file(REMOVE_RECURSE ${source})
      file(RENAME ${fetch}/${package}-${version} ${source})
      file(REMOVE_RECURSE ${fetch})
    endif()
  endif()
  set(${out_var} ${source} PARENT_SCOPE)
endfunction()
