# Fails when a translatable text in the sources is missing from the German catalogue or has
# no translation there: lupdate runs over the sources into a scratch copy of the catalogue.
file(MAKE_DIRECTORY "${WORK}")
configure_file("${TS}" "${WORK}/zorvane_de.ts" COPYONLY)
execute_process(COMMAND "${LUPDATE}" -silent -locations none -no-obsolete "${SOURCES}" -ts "${WORK}/zorvane_de.ts"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc})")
endif()
file(READ "${WORK}/zorvane_de.ts" content)
# A disambiguation or translator comment may sit between the source and its translation.
string(REGEX MATCHALL "<source>[^<]*</source>([ \n\t]*<(comment|extracomment|translatorcomment)>[^<]*</[a-z]+>)*[ \n\t]*<translation( type=\"unfinished\")?>(</translation>)?" found "${content}")
set(missing)
foreach(m IN LISTS found)
  if(m MATCHES "type=\"unfinished\"" OR m MATCHES "></translation>$")
    list(APPEND missing "${m}")
  endif()
endforeach()
list(LENGTH missing count)
if(count GREATER 0)
  string(REPLACE ";" "\n" listing "${missing}")
  message(FATAL_ERROR "${count} text(s) without German translation (run the zorvane_ui_lupdate target, then ts/apply_translations.py --missing and translate):\n${listing}")
endif()
message(STATUS "every translatable text has its German translation")
