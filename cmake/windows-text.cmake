# Writes OUTPUT as a text for Windows, with CR LF line ends: INPUT as it
# stands or, when GROFF is given, the manual page INPUT rendered as plain text
# (no overstriking, no escape sequences).
if(GROFF)
    execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${INPUT}
                    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
        message(FATAL_ERROR "groff could not render ${INPUT}: ${errors}")
    endif()
else()
    file(READ ${INPUT} text)
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
