# What `cmake --install` puts where, and the package CPack makes of it.
#
# POSIX systems get the usual layout below the prefix (the Debian package is
# that layout below /usr). Windows gets a folder to unpack anywhere: the
# programs in a folder named by their width, beside the README and the manual
# as texts with CR LF line ends.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME vkfreq)
set(CPACK_PACKAGE_VENDOR "the vkfreq developers")
set(CPACK_PACKAGE_CONTACT "vkfreq developers <vkfreq@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file requests for callers of an offline-mail door")
# Read here: CPack would turn each apostrophe of the file into an XML entity.
file(READ packaging/description CPACK_PACKAGE_DESCRIPTION)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    math(EXPR vkfreq_bits "${CMAKE_SIZEOF_VOID_P} * 8")
    install(TARGETS vkfreq vkboard RUNTIME DESTINATION ${vkfreq_bits}-bit COMPONENT programs)

    find_program(VKFREQ_GROFF groff REQUIRED)
    set(texts)
    foreach(page vkfreq vkboard)
        add_custom_command(
            OUTPUT ${CMAKE_BINARY_DIR}/manual/${page}.txt
            COMMAND ${CMAKE_COMMAND} -DGROFF=${VKFREQ_GROFF} -DINPUT=${CMAKE_SOURCE_DIR}/man/${page}.1
                    -DOUTPUT=${CMAKE_BINARY_DIR}/manual/${page}.txt -P ${CMAKE_SOURCE_DIR}/cmake/windows-text.cmake
            DEPENDS man/${page}.1 cmake/windows-text.cmake
            VERBATIM)
        list(APPEND texts ${CMAKE_BINARY_DIR}/manual/${page}.txt)
    endforeach()
    # The README for a reader of the zip: the Windows sections first.
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/manual/README.txt
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/README.md -DOUTPUT=${CMAKE_BINARY_DIR}/manual/README.txt
                "-DTITLE=# vkfreq on Windows" "-DFIRST=### The Windows zip|#### A session on Windows"
                -P ${CMAKE_SOURCE_DIR}/cmake/windows-text.cmake
        DEPENDS README.md cmake/windows-text.cmake
        VERBATIM)
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/manual/LICENSE.txt
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/LICENSE -DOUTPUT=${CMAKE_BINARY_DIR}/manual/LICENSE.txt
                -P ${CMAKE_SOURCE_DIR}/cmake/windows-text.cmake
        DEPENDS LICENSE cmake/windows-text.cmake
        VERBATIM)
    list(APPEND texts ${CMAKE_BINARY_DIR}/manual/README.txt ${CMAKE_BINARY_DIR}/manual/LICENSE.txt)
    add_custom_target(windows_texts ALL DEPENDS ${texts})
    install(FILES ${texts} DESTINATION . COMPONENT manual)
    if(VKFREQ_DOS_STUB)
        install(FILES ${VKFREQ_DOS_STUB} DESTINATION dos COMPONENT manual)
    endif()

    # A DOS door runs natively only on 32-bit Windows, where no 64-bit program
    # starts: the zip carries the 32-bit programs too, from a nested build of
    # the same sources.
    option(VKFREQ_ZIP_32BIT_PROGRAMS "Build the 32-bit programs as well and install them beside these" OFF)
    if(VKFREQ_ZIP_32BIT_PROGRAMS)
        include(ExternalProject)
        set(staged_32bit ${CMAKE_BINARY_DIR}/32-bit/staged)
        ExternalProject_Add(
            programs_32bit
            SOURCE_DIR ${CMAKE_SOURCE_DIR}
            BINARY_DIR ${CMAKE_BINARY_DIR}/32-bit/build
            INSTALL_DIR ${staged_32bit}
            CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-i686.cmake
                       -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                       -DVKFREQ_WARNINGS_AS_ERRORS=${VKFREQ_WARNINGS_AS_ERRORS}
                       -DVKFREQ_BUILD_TESTS=OFF -DVKFREQ_BUILD_BENCHMARKS=OFF
            BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target vkfreq vkboard
            BUILD_ALWAYS ON
            INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR> --component programs --strip --prefix <INSTALL_DIR>)
        install(DIRECTORY ${staged_32bit}/32-bit DESTINATION . USE_SOURCE_PERMISSIONS COMPONENT programs)
    endif()

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME vkfreq-${PROJECT_VERSION}-windows)
else()
    install(TARGETS vkfreq vkboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    # Manual pages and the changelog are kept compressed, as Debian wants them;
    # -n leaves out the time, so the same sources give the same bytes.
    find_program(VKFREQ_GZIP gzip REQUIRED)
    set(compressed)
    foreach(file man/vkfreq.1 man/vkboard.1 packaging/changelog)
        get_filename_component(name ${file} NAME)
        set(copy ${CMAKE_BINARY_DIR}/compressed/${name})
        add_custom_command(
            OUTPUT ${copy}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${file} ${copy}
            COMMAND ${VKFREQ_GZIP} -9nf ${copy}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND compressed ${copy}.gz)
    endforeach()
    add_custom_target(compressed_texts ALL DEPENDS ${compressed})
    install(FILES ${CMAKE_BINARY_DIR}/compressed/vkfreq.1.gz ${CMAKE_BINARY_DIR}/compressed/vkboard.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/compressed/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES tools/vkboard/completion.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vkboard)
    if(VKFREQ_DOS_STUB)
        install(FILES ${VKFREQ_DOS_STUB} DESTINATION ${CMAKE_INSTALL_DATADIR}/vkfreq/dos)
    endif()
    # The bridge as a service, disabled until the sysop enables it for the
    # board's user; its settings, an example to copy to /etc/default.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        install(FILES packaging/vkboard-bridge@.service DESTINATION lib/systemd/system)
        install(FILES packaging/vkboard-bridge.default DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
                RENAME vkboard-bridge)
    endif()

    # The Debian package's version must be the changelog's.
    file(STRINGS packaging/changelog changelog_head LIMIT_COUNT 1)
    if(NOT changelog_head MATCHES "^vkfreq \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}")
    endif()

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION net)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
    # The libraries the programs link; none when they are linked statically.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/lintian-overrides.cmake)
endif()

include(CPack)
