# Renders one manual page as plain text, for systems without man:
#   cmake -DGROFF=... -DPAGE=quarn.1 -DOUTPUT=quarn.txt -P render_man_page.cmake
# ASCII, 78 columns, no overstriking and no escape sequences, so that any
# text viewer shows it as it is meant.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(
  COMMAND ${GROFF} -t -man -Tascii -P-cbou -rLL=78n ${PAGE}
  OUTPUT_FILE ${OUTPUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
