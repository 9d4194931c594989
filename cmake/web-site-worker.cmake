# Writes the site's service worker, sw.js, from its source
# (src/platform/web/site_worker.js): the site's files, each with the
# SHA-256 of its bytes, and the build's name, the first 16 hex digits of the
# SHA-256 of that list. The same files give the same sw.js; any change to
# any of them gives a new build's.
#   -DSITE=<site folder> -DTEMPLATE=<site_worker.js> [-DFILES=<name,name,...>]
# Without FILES, every file at the top of SITE but sw.js.
if(DEFINED FILES)
  string(REPLACE "," ";" names "${FILES}")
else()
  file(GLOB paths LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
  set(names)
  foreach(name ${paths})
    if(NOT name STREQUAL "sw.js")
      list(APPEND names ${name})
    endif()
  endforeach()
endif()
list(SORT names)
set(listing "")
set(entries "")
foreach(name ${names})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND listing "${name} ${digest}\n")
  string(APPEND entries "\n  ['${name}', '${digest}'],")
endforeach()
string(SHA256 build "${listing}")
string(SUBSTRING ${build} 0 16 build)
file(READ ${TEMPLATE} text)
string(REPLACE "@SITE_BUILD@" "${build}" text "${text}")
string(REPLACE "/* @SITE_FILES@ */" "${entries}\n" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
