# Debian's own source package of a library, fetched once with `apt-get source` into a
# cache under build/third_party that every build directory shares.

# Locks the cache of the package for the rest of the calling function: several build
# directories may configure at once; one fetches (or changes a copy), the others wait.
macro(debian_source_lock)
  file(MAKE_DIRECTORY ${cache})
  file(LOCK ${cache}/.lock GUARD FUNCTION TIMEOUT 900 RESULT_VARIABLE lock_error)
  if(lock_error)
    message(FATAL_ERROR "${package}: cannot lock ${cache}: ${lock_error}")
  endif()
endmacro()

# Sets <out_var> to the unpacked source of <package> <version>, fetching it first when it
# is not there. <marker> is a file the unpacked tree must hold. The package is the newest
# revision apt knows, or the revision DEBIAN_VERSION <epoch:version-revision> names. With
# TRIXIE it comes from Debian 13, through the apt configuration scripts/setup-sources
# writes for that suite alone. With PATCH <script>, the tree is a copy changed by that
# CMake script (run with -DSOURCE=<tree>, failing when the tree is not as it expects), in a
# directory of its own named after the script's contents, so that a changed script makes
# a fresh copy and every build directory compiles the same changed tree.
#
# apt fetches the package's files (checked against the signed index) and dpkg-source
# unpacks them with Debian's patches applied. dpkg-source is told not to check the files
# itself, since some packages list an upstream signature (.asc) the archive lacks, which
# would stop it; the archives' checksums in the .dsc are checked here instead.
function(debian_source package version marker out_var)
  cmake_parse_arguments(PARSE_ARGV 4 arg "TRIXIE" "DEBIAN_VERSION;PATCH" "")
  set(apt apt-get)
  if(arg_TRIXIE)
    set(apt ${CMAKE_COMMAND} -E env APT_CONFIG=/etc/apt/lumora-trixie/apt.conf apt-get)
  endif()
  set(wanted ${package})
  if(arg_DEBIAN_VERSION)
    set(wanted ${package}=${arg_DEBIAN_VERSION})
  endif()
  set(cache ${PROJECT_SOURCE_DIR}/build/third_party/${package})
  set(source ${cache}/${package}-${version})
  if(arg_PATCH)
    # A changed script configures the build again (and so makes its copy).
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_PATCH})
    file(SHA256 ${arg_PATCH} patch_sum)
    string(SUBSTRING ${patch_sum} 0 12 patch_sum)
    set(pristine ${source})
    set(source ${pristine}-changed-${patch_sum})
    if(NOT EXISTS ${source}/${marker})
      set(forward "")
      if(arg_TRIXIE)
        list(APPEND forward TRIXIE)
      endif()
      if(arg_DEBIAN_VERSION)
        list(APPEND forward DEBIAN_VERSION ${arg_DEBIAN_VERSION})
      endif()
      debian_source(${package} ${version} ${marker} pristine ${forward})
      debian_source_lock()
      if(NOT EXISTS ${source}/${marker})
        # Changed beside the cache and moved in whole, as a fetch is.
        set(work ${cache}/change)
        file(REMOVE_RECURSE ${work})
        file(MAKE_DIRECTORY ${work})
        file(COPY ${pristine}/ DESTINATION ${work}/tree)
        execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${work}/tree -P ${arg_PATCH}
          RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
          file(REMOVE_RECURSE ${work})
          message(FATAL_ERROR "${package}: ${arg_PATCH} could not change the source:\n${patch_output}")
        endif()
        file(REMOVE_RECURSE ${source})
        file(RENAME ${work}/tree ${source})
        file(REMOVE_RECURSE ${work})
      endif()
    endif()
    set(${out_var} ${source} PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS ${source}/${marker})
    debian_source_lock()
    if(NOT EXISTS ${source}/${marker})
      # Unpack beside the cache and move in whole, so a broken fetch leaves nothing behind.
      set(fetch ${cache}/fetch)
      file(REMOVE_RECURSE ${fetch})
      file(MAKE_DIRECTORY ${fetch})
      message(STATUS "${package}: apt-get source ${wanted} into ${cache}")
      execute_process(COMMAND ${apt} source --download-only ${wanted}
        WORKING_DIRECTORY ${fetch}
        OUTPUT_VARIABLE fetch_output ERROR_VARIABLE fetch_output)
      file(GLOB dsc ${fetch}/${package}_${version}*.dsc)
      set(archives 0)
      if(dsc)
        file(STRINGS ${dsc} dsc_lines)
        set(in_sha256 FALSE)
        foreach(line IN LISTS dsc_lines)
          if(line MATCHES "^Checksums-Sha256:")
            set(in_sha256 TRUE)
          elseif(in_sha256 AND line MATCHES "^ ([0-9a-f]+) [0-9]+ (.+)$")
            set(sum ${CMAKE_MATCH_1})
            set(name ${CMAKE_MATCH_2})
            if(name MATCHES "\\.tar\\.[a-z0-9]+$")
              if(NOT EXISTS ${fetch}/${name})
                file(REMOVE_RECURSE ${fetch})
                message(FATAL_ERROR "${package}: apt-get source did not fetch ${name}:\n${fetch_output}")
              endif()
              file(SHA256 ${fetch}/${name} actual)
              if(NOT actual STREQUAL sum)
                file(REMOVE_RECURSE ${fetch})
                message(FATAL_ERROR "${package}: ${name} does not match its checksum in ${dsc}")
              endif()
              math(EXPR archives "${archives} + 1")
            endif()
          elseif(in_sha256 AND NOT line MATCHES "^ ")
            set(in_sha256 FALSE)
          endif()
        endforeach()
      endif()
      if(archives EQUAL 0)
        file(REMOVE_RECURSE ${fetch})
        message(FATAL_ERROR
          "${package} ${version}: apt-get source found no source package.\n"
          "Run scripts/setup-sources as root (it adds the deb-src entries), then configure again.\n"
          "${fetch_output}")
      endif()
      execute_process(COMMAND dpkg-source --no-check -x ${dsc} ${package}-${version}
        WORKING_DIRECTORY ${fetch}
        RESULT_VARIABLE unpack_result OUTPUT_VARIABLE unpack_output ERROR_VARIABLE unpack_output)
      if(NOT unpack_result EQUAL 0 OR NOT EXISTS ${fetch}/${package}-${version}/${marker})
        file(REMOVE_RECURSE ${fetch})
        message(FATAL_ERROR "${package}: dpkg-source could not unpack ${dsc}:\n${unpack_output}")
      endif()
      file(REMOVE_RECURSE ${source})
      file(RENAME ${fetch}/${package}-${version} ${source})
      file(REMOVE_RECURSE ${fetch})
    endif()
  endif()
  set(${out_var} ${source} PARENT_SCOPE)
endfunction()
