# The include check (check_engine_includes.cmake) on a tiny tree of its own:
# it passes a clean engine and refuses each way of reaching a widget or a
# window. Run as
#   cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<empty folder> -P check_engine_includes_test.cmake
cmake_policy(VERSION 3.25)
foreach(var SOURCE_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "check_engine_includes_test: ${var} is not set")
  endif()
endforeach()

set(tree "${WORK_DIR}/tree")
set(widgets "${WORK_DIR}/qt/QtWidgets")
file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${widgets}/QMessageBox" "")
file(WRITE "${widgets}/qmessagebox.h" "")
file(WRITE "${tree}/sub/engine.h" "#pragma once\n#include \"sub/helper.h\"\n")
file(WRITE "${tree}/sub/helper.h" "#pragma once\n#include <QString>\n")
file(WRITE "${tree}/sub/window.h" "#pragma once\n")
file(WRITE "${tree}/sub/window.cpp" "#include \"sub/window.h\"\n#include <QMessageBox>\n")
file(WRITE "${tree}/build/engine_sources.txt"
  "widgets ${widgets}\nengine ${tree}/sub/engine.cpp\nwindow ${tree}/sub/window.cpp\n")

# Runs the check on the tree with engine.cpp's include line (empty: none) and
# helper.h's extra one; passes or fails as expected, naming the case.
function(expect outcome name engine_include helper_include)
  file(WRITE "${tree}/sub/engine.cpp" "#include \"sub/engine.h\"\n${engine_include}\n")
  file(WRITE "${tree}/sub/helper.h" "#pragma once\n#include <QString>\n${helper_include}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DBINARY_DIR=${tree}/build
      -P ${SOURCE_DIR}/cmake/check_engine_includes.cmake
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(outcome STREQUAL "pass" AND NOT rc EQUAL 0)
    message(SEND_ERROR "${name}: refused a clean engine:\n${err}")
  elseif(outcome STREQUAL "fail" AND rc EQUAL 0)
    message(SEND_ERROR "${name}: passed")
  endif()
endfunction()

expect(pass "a clean engine" "#include <QDate>" "")
expect(fail "QtWidgets/ spelt out" "#include <QtWidgets/QMessageBox>" "")
expect(fail "a bare widget header" "#include <QMessageBox>" "")
expect(fail "a lower-case widget header" "#  include <qmessagebox.h>" "")
expect(fail "the whole module" "#include <QtWidgets>" "")
expect(fail "a path through the Qt folder" "#include <qt6/QtWidgets/QMessageBox>" "")
expect(fail "PrintSupport" "#include <QtPrintSupport/QPrinter>" "")
expect(fail "a window of its own folder, from the root" "#include \"sub/window.h\"" "")
expect(fail "a window of its own folder, beside it" "#include \"window.h\"" "")
expect(fail "a widget header two includes down" "" "#include <QMessageBox>")
