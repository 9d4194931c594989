# Install rules and packages (CPack), included from the top CMakeLists.txt.
#
# Linux: bin/sievebench, the manual page share/man/man1/sievebench.1 and
# the README and the licence (LICENSE) under share/doc/sievebench, for
# `cmake --install` (make install) and, under /usr, for the Debian package,
# which has the licence in its copyright file instead; the .tar.gz holds the
# same tree in a folder of its name. Windows: a ZIP of sievebench.exe,
# README.txt and LICENSE.txt with CRLF line ends, for Notepad.
include(GNUInstallDirs)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(SIEVEBENCH_PACKAGE_TARGET win32)
    set(SIEVEBENCH_PROCESSOR "32-bit x86")
  else()
    set(SIEVEBENCH_PACKAGE_TARGET win64)
    set(SIEVEBENCH_PROCESSOR "64-bit x86 (x64)")
  endif()
else()
  set(SIEVEBENCH_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
  set(SIEVEBENCH_PACKAGE_TARGET linux-${SIEVEBENCH_PROCESSOR})
  # Debian's names of the processors the project builds for.
  set(debian_arch_x86_64 amd64)
  set(debian_arch_i686 i386)
  set(debian_arch_aarch64 arm64)
  set(debian_arch_armhf armhf)
  set(debian_arch_riscv64 riscv64)
  set(debian_arch_ppc64le ppc64el)
  set(debian_arch_s390x s390x)
  set(SIEVEBENCH_DEBIAN_ARCH ${debian_arch_${SIEVEBENCH_PROCESSOR}})
endif()

# The README's lines on the sieve path that this processor takes
# (src/sieve/sieve_pass.cpp chooses it), each indented by two blanks.
set(x86_segments "  The segments of the cells that a pass goes through are sized from the\n"
                 "  level-1 data cache: 32 KB for one of 48 KB or more, 24 KB for one of\n"
                 "  32 KB, else 16 KB.")
set(readme_paths_x86_64 "  avx2 (8 cells at a time) where the processor has AVX2 and the system\n"
                        "  saves its 256-bit registers, else sse2 (4 cells at a time).\n"
                        ${x86_segments})
set(readme_paths_i686 "  avx2 (8 cells at a time) where the processor has AVX2 and the system\n"
                      "  saves its 256-bit registers, else sse2 (4 cells at a time) where it\n"
                      "  has SSE2, else plain (no vector instructions).\n"
                      ${x86_segments})
set(readme_paths_aarch64 "  neon (4 cells at a time), which every AArch64 processor has.")
set(readme_paths_armhf "  neon (4 cells at a time) where the system reports NEON, else plain\n"
                       "  (no vector instructions).")
set(readme_paths_ppc64le "  vsx (4 cells at a time), which every POWER8 and later has.")
set(readme_paths_riscv64 "  rvv (as many cells at a time as the vector length holds) where the\n"
                        "  system reports the vector extension V, else plain (no vector\n"
                        "  instructions).")
set(readme_paths_s390x "  zvector (4 cells at a time) where the system reports the vector\n"
                      "  facility (z13 and later), else plain (no vector instructions).")
# Any other processor: no vector path.
set(readme_paths_plain "  plain, without vector instructions.")
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(readme_paths_processor i686)
elseif(WIN32)
  set(readme_paths_processor x86_64)
else()
  set(readme_paths_processor ${CMAKE_SYSTEM_PROCESSOR})
endif()
if(NOT DEFINED readme_paths_${readme_paths_processor})
  set(readme_paths_processor plain)
endif()
string(CONCAT SIEVEBENCH_README_PATHS ${readme_paths_${readme_paths_processor}})

# The README: the shared text with the platform's part, CRLF on Windows.
if(WIN32)
  set(readme_platform ${PROJECT_SOURCE_DIR}/doc/README-windows.in)
  set(readme_name README.txt)
else()
  set(readme_platform ${PROJECT_SOURCE_DIR}/doc/README-linux.in)
  set(readme_name README)
endif()
file(READ ${readme_platform} SIEVEBENCH_README_PLATFORM)
string(CONFIGURE "${SIEVEBENCH_README_PLATFORM}" SIEVEBENCH_README_PLATFORM @ONLY)
file(READ ${PROJECT_SOURCE_DIR}/doc/README.in readme_text)
string(CONFIGURE "${readme_text}" readme_text @ONLY)
if(WIN32)
  set(readme_line_ends CRLF)
else()
  set(readme_line_ends UNIX)
endif()
set(readme ${PROJECT_BINARY_DIR}/${readme_name})
file(CONFIGURE OUTPUT ${readme} CONTENT "${readme_text}" @ONLY NEWLINE_STYLE ${readme_line_ends})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme_platform}
                                                             ${PROJECT_SOURCE_DIR}/doc/README.in)

if(WIN32)
  set(licence ${PROJECT_BINARY_DIR}/LICENSE.txt)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${licence} @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS sievebench RUNTIME DESTINATION .)
  install(FILES ${readme} ${licence} DESTINATION .)
else()
  install(TARGETS sievebench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/sievebench.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${readme} ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The packages' maintainer, "Name <address>": the Debian package's
# Maintainer field and the signature of its changelog. `make package
# MAINTAINER='Name <address>'` gives it to CPack (as CPACK_PACKAGE_CONTACT);
# unset, it says so, in a form that Debian's tools accept (a name and an
# address in the reserved .invalid domain, which no mail reaches).
set(SIEVEBENCH_MAINTAINER "sievebench maintainer unset <maintainer-unset@sievebench.invalid>"
    CACHE STRING "The packages' maintainer, Name <address>")

set(CPACK_PACKAGE_NAME sievebench)
set(CPACK_PACKAGE_VENDOR "The sievebench developers")
set(CPACK_PACKAGE_CONTACT ${SIEVEBENCH_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console benchmark timing a Sieve of Eratosthenes")
# The long description in lines of at most 80 characters, as Debian's
# control file wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "sievebench times one fixed workload, 50,000 passes of a Sieve of\n"
       "Eratosthenes over the numbers 0 to 50,000. It prints the prime count and\n"
       "the elapsed milliseconds in the terminal, in the terminal's own colours,\n"
       "and waits for a line typed at it. It takes no arguments and has no\n"
       "settings; Ctrl+C does not interrupt a measurement.")
set(CPACK_PACKAGE_FILE_NAME sievebench-${PROJECT_VERSION}-${SIEVEBENCH_PACKAGE_TARGET})
set(CPACK_STRIP_FILES ON)
# Owner root and fixed permissions in every archive, whoever builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SIEVEBENCH_DEBIAN_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Statically linked: it depends on no package.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  # What Debian's policy asks of the package beyond the install tree (the
  # copyright file, the changelog, compressed manual page, the lintian
  # override) is added to the Debian package's tree alone.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-package-files.cmake)
endif()
# Read by the script above when CPack runs.
set(CPACK_SIEVEBENCH_DEBIAN_FILES ${PROJECT_SOURCE_DIR}/doc/debian)
include(CPack)
