# CPack's script before it builds each package (CPACK_PRE_BUILD_SCRIPTS):
# the Debian package's tree gets what Debian's policy asks beyond the
# install tree, from doc/debian: the copyright file, which holds the
# licence (in place of LICENSE, which Debian's policy does not want beside
# it), the changelog signed by the maintainer (CPACK_PACKAGE_CONTACT), and
# it and the manual page compressed (gzip -9n: no name or time stamp in
# them, so the package is the same on every build), and the lintian
# override with its reason. The other packages keep the install tree as it
# is.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/sievebench)
set(debian ${CPACK_SIEVEBENCH_DEBIAN_FILES})

# compress(FILE): FILE becomes FILE.gz.
function(compress file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed (${status})")
  endif()
endfunction()

set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
compress(${root}/share/man/man1/sievebench.1)
file(REMOVE ${doc}/LICENSE)
file(COPY_FILE ${debian}/copyright ${doc}/copyright)
file(READ ${debian}/changelog changelog)
set(SIEVEBENCH_MAINTAINER ${CPACK_PACKAGE_CONTACT})
string(CONFIGURE "${changelog}" changelog @ONLY)
file(WRITE ${doc}/changelog "${changelog}")
compress(${doc}/changelog)
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${debian}/lintian-overrides ${root}/share/lintian/overrides/sievebench)
file(CHMOD ${doc}/copyright ${doc}/changelog.gz ${root}/share/lintian/overrides/sievebench
     PERMISSIONS ${readable})
