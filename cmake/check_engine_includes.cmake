# The engine reaches no widget through its includes: no file an engine file
# (of an engine library or an engine test program) includes, all the way down
# through the program's own headers, names a Qt Widgets or PrintSupport header
# however it is spelt ("QtWidgets/QMessageBox", "QMessageBox",
# "qmessagebox.h", "qt6/QtWidgets/QMessageBox", "QtWidgets"), nor a window
# file (a file of a library of windows, or the header of one, in its own
# folder as in any other). Reads <build>/engine_sources.txt, which the
# configure step writes. Run as
#   cmake -DSOURCE_DIR=<checkout> -DBINARY_DIR=<build> [-DSTAMP=<file>] -P check_engine_includes.cmake
# at every build (the stamp is what the build waits for) and by CTest.
cmake_policy(VERSION 3.25)
foreach(var SOURCE_DIR BINARY_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "check_engine_includes: ${var} is not set")
  endif()
endforeach()

file(STRINGS "${BINARY_DIR}/engine_sources.txt" lines)
set(engine)
set(window)
set(widgets)
foreach(line IN LISTS lines)
  if(line MATCHES "^(engine|window|widgets) (.*)$")
    list(APPEND ${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT engine OR NOT widgets)
  message(FATAL_ERROR "check_engine_includes: ${BINARY_DIR}/engine_sources.txt names no engine file or no widget folder")
endif()

# A header is the engine's when its source is; a window's when its source is a
# window's (a library of windows lists every header of its folder, the
# engine's too); a header of no source is judged by what it includes.
set(queue)
foreach(file IN LISTS engine)
  list(APPEND queue "${file}")
  if(file MATCHES "^(.*)\\.cpp$")
    list(APPEND queue "${CMAKE_MATCH_1}.h")
  endif()
endforeach()
set(window_files)
foreach(file IN LISTS window)
  if(file MATCHES "^(.*)\\.cpp$")
    list(APPEND window_files "${file}" "${CMAKE_MATCH_1}.h")
  endif()
endforeach()
list(REMOVE_DUPLICATES queue)

set(seen)
set(failures)
while(queue)
  list(POP_FRONT queue current)
  if(current IN_LIST seen OR NOT EXISTS "${current}")
    continue()
  endif()
  list(APPEND seen "${current}")
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${current}")
  get_filename_component(here "${current}" DIRECTORY)
  file(STRINGS "${current}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    # A widget module's folder anywhere in the path ("QtWidgets/QMessageBox",
    # "qt6/QtWidgets/qmessagebox.h", "QtCore/../QtWidgets/QLabel", "QtWidgets").
    if(included MATCHES "(^|/)(QtWidgets|QtPrintSupport)(/|$)")
      list(APPEND failures "${rel}: #include ${included}: a widget header")
      continue()
    endif()
    # A bare name is a widget header when a widget folder holds it.
    if(NOT included MATCHES "/")
      foreach(dir IN LISTS widgets)
        if(EXISTS "${dir}/${included}")
          list(APPEND failures "${rel}: #include ${included}: a widget header")
          break()
        endif()
      endforeach()
    endif()
    # The program's own files: from the checkout's root, else beside the includer.
    foreach(base "${SOURCE_DIR}" "${here}")
      set(candidate "${base}/${included}")
      cmake_path(NORMAL_PATH candidate)
      if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
        if(candidate IN_LIST window_files)
          list(APPEND failures "${rel}: #include \"${included}\": a window file")
        else()
          list(APPEND queue "${candidate}")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The engine includes a widget or a window:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
list(LENGTH seen count)
message(STATUS "${count} files the engine includes, none of them a widget's or a window's")
