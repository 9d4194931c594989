# Writes the site's site_info.js: the program's version and, where the
# source is a git checkout of its own, the commit it was built from (with a
# mark where the checkout has changes not committed). Run at every build
# (cmake -P), it rewrites the file only when its text changes, so that the
# site's other steps see a new file only then.
#   -DSOURCE=<source folder> -DOUTPUT=<site_info.js> -DVERSION=<version>
set(commit "")
find_program(SIEVEBENCH_GIT git)
if(SIEVEBENCH_GIT)
  # Only the source's own checkout: a source unpacked inside another
  # repository's tree is no commit of this program.
  execute_process(COMMAND ${SIEVEBENCH_GIT} -C ${SOURCE} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${SOURCE}" source_real)
  if(status EQUAL 0 AND top)
    file(REAL_PATH "${top}" top_real)
  endif()
  if(status EQUAL 0 AND top AND top_real STREQUAL source_real)
    execute_process(COMMAND ${SIEVEBENCH_GIT} -C ${SOURCE} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT commit MATCHES "^[0-9a-f]+$")
      set(commit "")
    else()
      execute_process(COMMAND ${SIEVEBENCH_GIT} -C ${SOURCE} status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes RESULT_VARIABLE status ERROR_QUIET)
      if(NOT status EQUAL 0 OR NOT changes STREQUAL "")
        string(APPEND commit " with local changes")
      endif()
    endif()
  endif()
endif()
set(text "// Written by the build (cmake/web-site-info.cmake): what the page's footer
// says of the build. SITE_COMMIT is '' where the build knew no commit.
export const SITE_VERSION = '${VERSION}';
export const SITE_COMMIT = '${commit}';
")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
