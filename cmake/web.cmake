# The browser build, included from the top CMakeLists.txt under emscripten:
# the programs for the page's Web Worker, and the site in site/.
#
# `sievebench` (linked against sievebench_core, no SIMD instruction at all,
# so it validates in any browser with WebAssembly) and `sievebench_simd`
# (against sievebench_core_simd where the build has it, the simd128 path)
# are each a worker script of emscripten's (sievebench.js, a factory
# `createSievebench`) and its module (sievebench.wasm). The page picks one
# by WebAssembly.validate and starts it in worker.js.
set(SIEVEBENCH_WEB_SOURCE ${PROJECT_SOURCE_DIR}/src/platform/web)
set(SIEVEBENCH_WEB_SITE ${PROJECT_BINARY_DIR}/site)

# Sleep gives the worker's event loop back (Asyncify). Only the functions
# that can be under a Sleep are instrumented: Asyncify finds them by direct
# calls down to PageSleep (page_bridge.js; the program sleeps through no
# function pointer), which after inlining are main and ReadConsoleInputA. The sieve
# pass and everything else run as compiled, between the clock readings.
# cmake/web-link.sh keeps Asyncify's list of them beside each program
# (<program>.asyncify), which tests/web checks.
set(SIEVEBENCH_WEB_LINK_OPTIONS
    -sENVIRONMENT=worker
    -sMODULARIZE=1
    -sEXPORT_NAME=createSievebench
    -sFILESYSTEM=0
    -sEXIT_RUNTIME=1
    -sASYNCIFY=1
    -sASYNCIFY_IMPORTS=PageSleep
    -sASYNCIFY_IGNORE_INDIRECT=1
    -sASYNCIFY_ADVISE=1
    --js-library=${SIEVEBENCH_WEB_SOURCE}/page_bridge.js)

if(TARGET sievebench_core_simd)
  set(SIEVEBENCH_WEB_SIMD_CORE sievebench_core_simd)
else()
  # Until the simd128 core is built, the SIMD program is the plain one.
  set(SIEVEBENCH_WEB_SIMD_CORE sievebench_core)
endif()
add_executable(sievebench_simd src/app/main.cpp)
target_link_libraries(sievebench_simd PRIVATE ${SIEVEBENCH_WEB_SIMD_CORE})
target_compile_options(sievebench_simd PRIVATE ${SIEVEBENCH_PRODUCT_WARNINGS})
foreach(program sievebench sievebench_simd)
  target_link_options(${program} PRIVATE ${SIEVEBENCH_WEB_LINK_OPTIONS})
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${SIEVEBENCH_WEB_SOURCE}/page_bridge.js)
  set_property(TARGET ${program} PROPERTY CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs bash
               ${PROJECT_SOURCE_DIR}/cmake/web-link.sh ${PROJECT_BINARY_DIR}/${program}.asyncify)
endforeach()

# The site: the page's files as they are, the licence and the two programs;
# then what the build writes: site_info.js (the version and commit) and the
# service worker, sw.js, that keeps all of them for use offline. The icons
# are drawn by tools/make-icons.sh.
set(SIEVEBENCH_WEB_PAGE_FILES
    index.html style.css page.js screen_model.js keys.js worker.js page_keep.js results_store.js
    share_text.js manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png)
set(site_files)
foreach(name ${SIEVEBENCH_WEB_PAGE_FILES})
  add_custom_command(OUTPUT ${SIEVEBENCH_WEB_SITE}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${SIEVEBENCH_WEB_SOURCE}/${name}
                             ${SIEVEBENCH_WEB_SITE}/${name}
                     DEPENDS ${SIEVEBENCH_WEB_SOURCE}/${name})
  list(APPEND site_files ${SIEVEBENCH_WEB_SITE}/${name})
endforeach()
# The licence, as text that every web host serves and every browser shows.
add_custom_command(OUTPUT ${SIEVEBENCH_WEB_SITE}/LICENSE.txt
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE
                           ${SIEVEBENCH_WEB_SITE}/LICENSE.txt
                   DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
list(APPEND site_files ${SIEVEBENCH_WEB_SITE}/LICENSE.txt)
foreach(program sievebench sievebench_simd)
  foreach(suffix js wasm)
    add_custom_command(OUTPUT ${SIEVEBENCH_WEB_SITE}/${program}.${suffix}
                       COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:${program}>/${program}.${suffix}
                               ${SIEVEBENCH_WEB_SITE}/${program}.${suffix}
                       DEPENDS ${program})
    list(APPEND site_files ${SIEVEBENCH_WEB_SITE}/${program}.${suffix})
  endforeach()
endforeach()
# site_info.js is written at every build, since a new commit changes no file
# the build tracks; its text, and so its date, changes only with the commit.
add_custom_target(web_site_info
                  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}
                          -DOUTPUT=${SIEVEBENCH_WEB_SITE}/site_info.js -DVERSION=${PROJECT_VERSION}
                          -P ${PROJECT_SOURCE_DIR}/cmake/web-site-info.cmake
                  BYPRODUCTS ${SIEVEBENCH_WEB_SITE}/site_info.js
                  VERBATIM)
list(APPEND site_files ${SIEVEBENCH_WEB_SITE}/site_info.js)
# Every other file of the site, each with its digest, is in sw.js.
set(site_names)
foreach(path ${site_files})
  get_filename_component(name ${path} NAME)
  list(APPEND site_names ${name})
endforeach()
string(REPLACE ";" "," site_names_text "${site_names}")
add_custom_command(OUTPUT ${SIEVEBENCH_WEB_SITE}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DSITE=${SIEVEBENCH_WEB_SITE}
                           -DTEMPLATE=${SIEVEBENCH_WEB_SOURCE}/site_worker.js -DFILES=${site_names_text}
                           -P ${PROJECT_SOURCE_DIR}/cmake/web-site-worker.cmake
                   DEPENDS ${site_files} ${SIEVEBENCH_WEB_SOURCE}/site_worker.js
                           ${PROJECT_SOURCE_DIR}/cmake/web-site-worker.cmake
                   VERBATIM)
add_custom_target(web_site ALL DEPENDS ${site_files} ${SIEVEBENCH_WEB_SITE}/sw.js)
add_dependencies(web_site web_site_info)

# The site as one ZIP for any static web host (make package puts it in
# dist/): the files at its top, each dated 2000-01-01 and without zip's
# extra fields (owner, access times), so that the same site gives the same
# bytes.
set(SIEVEBENCH_WEB_ZIP ${PROJECT_BINARY_DIR}/sievebench-${PROJECT_VERSION}-web.zip)
set(web_zip_files ${site_names} sw.js)
# The files are dated in a copy of the site, so that the site's own dates
# keep telling the build what is new.
set(web_zip_stage ${PROJECT_BINARY_DIR}/web-zip)
add_custom_target(web_zip
                  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SIEVEBENCH_WEB_ZIP} ${web_zip_stage}
                  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SIEVEBENCH_WEB_SITE} ${web_zip_stage}
                  COMMAND ${CMAKE_COMMAND} -E chdir ${web_zip_stage} touch -d 2000-01-01T00:00:00Z
                          ${web_zip_files}
                  COMMAND ${CMAKE_COMMAND} -E chdir ${web_zip_stage} zip -X -q ${SIEVEBENCH_WEB_ZIP}
                          ${web_zip_files}
                  DEPENDS web_site
                  VERBATIM)

# The layer's own test, under node: its console calls against a fake of the
# worker's side (tests/web/page_console_test.cpp), in make web-test (label
# unit).
if(SIEVEBENCH_TESTS)
  enable_testing()
  add_executable(page_console_tests ${PROJECT_SOURCE_DIR}/tests/web/page_console_test.cpp)
  target_link_libraries(page_console_tests PRIVATE sievebench_platform)
  target_link_options(page_console_tests PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1)
  add_test(NAME page_console COMMAND page_console_tests)
  set_tests_properties(page_console PROPERTIES LABELS unit TIMEOUT 60)
endif()
