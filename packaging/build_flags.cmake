# Debian's hardening for every target: dpkg-buildflags with all its features
# (the stack protector, _FORTIFY_SOURCE, format checks, RELRO with -z now),
# as the program parses untrusted images with readers of its own. The build
# type keeps its optimisation and debug levels; sanitizer and fuzzing builds
# have their own instrumentation and go without.
option(RASTLINE_HARDEN "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(NOT RASTLINE_HARDEN OR RASTLINE_SANITIZE OR RASTLINE_FUZZ)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (dpkg-dev) is missing; configure with -DRASTLINE_HARDEN=OFF to build without hardening")
endif()

function(rl_debian_flags kind out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${text}")
  # Optimisation, debug information and file paths are the build type's.
  list(FILTER flags EXCLUDE REGEX "^-O|^-g|^-ffile-prefix-map=")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

rl_debian_flags(CPPFLAGS preprocessor)
rl_debian_flags(CXXFLAGS compiler)
rl_debian_flags(LDFLAGS linker)
# _FORTIFY_SOURCE needs an optimised build.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${preprocessor}>" ${compiler})
add_link_options(${linker})
