# Run by the build on a copy of dav1d's source (cmake -DSOURCE=<tree> -P this file): the
# library without its AVX-512 code and without film grain. Each x86 init function returns
# where it would go on to the AVX-512 routines, so none of them is referenced, and the files
# of AVX-512 assembly are not built (refmvs.asm keeps its small AVX-512 routine among the
# others, unused). Processors with AVX-512 run the AVX2 routines: on the AVX-512 machine the
# benchmarks ran on, a 12 MP AVIF decoded in the same time either way; Lumora is 212 KB
# smaller.

# Replaces OLD by NEW in the file, or stops the build with WHAT where the file has no OLD.
function(replace_in file old new what)
  file(READ ${file} text)
  string(REPLACE "${old}" "${new}" changed "${text}")
  if(changed STREQUAL text)
    message(FATAL_ERROR "${file}: ${what}")
  endif()
  file(WRITE ${file} "${changed}")
endfunction()

foreach(part cdef_init_tmpl filmgrain_init_tmpl ipred_init_tmpl itx_init_tmpl loopfilter_init_tmpl
             looprestoration_init_tmpl mc_init_tmpl refmvs_init)
  replace_in(${SOURCE}/src/x86/${part}.c "if (!(flags & DAV1D_X86_CPU_FLAG_AVX512ICL))"
    "if (1) /* no AVX-512 routines here */" "no AVX-512 branch where one was expected")
endforeach()

set(file ${SOURCE}/src/meson.build)
file(READ ${file} text)
string(REGEX REPLACE "[ \t]*'x86/[a-z0-9_]*avx512\\.asm',\n" "" changed "${text}")
if(changed STREQUAL text OR changed MATCHES "avx512")
  message(FATAL_ERROR "${file}: the AVX-512 assembly is not listed as expected")
endif()
file(WRITE ${file} "${changed}")

# No film grain either: the HEIF decoder never asks for it (it would take a second picture,
# and the fitted picture averages it out), so the grain routines are not set up, and a
# decoder never applies grain, whatever its settings say: 132 KB less.
replace_in(${SOURCE}/src/decode.c "            dav1d_film_grain_dsp_init_##bd##bpc(&dsp->fg); \\\n" ""
  "the film grain routines are not set up as expected")
replace_in(${SOURCE}/src/lib.c "    c->apply_grain = s->apply_grain;\n" "    c->apply_grain = 0;\n"
  "the film grain setting is not taken as expected")
