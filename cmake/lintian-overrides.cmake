# Run by CPack on the staged Debian package. Programs linked statically are so
# on purpose (the door starts vkfreq for every step of every session, and a
# static program starts without loading libraries): lintian is told so for
# each of them, and for no other.
find_program(file_program file REQUIRED)
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(overrides "")
file(GLOB programs RELATIVE ${root} ${root}/usr/bin/*)
foreach(program IN LISTS programs)
    execute_process(COMMAND ${file_program} -b ${root}/${program} OUTPUT_VARIABLE kind)
    if(kind MATCHES "statically linked|static-pie linked")
        string(APPEND overrides "vkfreq: statically-linked-binary [${program}]\n")
    endif()
endforeach()
if(overrides)
    file(WRITE ${root}/usr/share/lintian/overrides/vkfreq "${overrides}")
endif()
