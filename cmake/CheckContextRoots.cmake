# cmake -DSRC=<src> -P CheckContextRoots.cmake
# Fails when product code reaches the process-wide context itself (`Context::current()`) or a
# single instance through a static accessor (`sharedInstance(`) outside the composition roots:
# objects are given their context, or the instance they need, when they are made or called.
# Comment lines (// and ///) may name them.
cmake_minimum_required(VERSION 3.16)

# The composition roots: the programs' start-up and the context itself.
set(roots
    gui/main.cpp
    gui/GuiShell.cpp
    gui/GuiShell.h
    cli/main.cpp
    cli/CliMain.cpp
    cli/CliMain.h
    core/ui/Context.cpp
    core/ui/Context.h)

# Files that still reach the context on their own, for now. Each goes from the list when its last
# use goes; a listed file without a use fails the check, so the list only shrinks.
set(allowed
    # the application and its documents
    core/app/ODDeviceDocument.cpp
    core/app/ODErrorChecker.cpp
    core/app/OpenDevice.cpp
    core/app/SequencerExport.cpp
    # the category store
    core/categories/ODCategories.cpp
    core/categories/ODCategories.h
    core/categories/ODCategory.cpp
    # the MIDI preferences
    core/midi/GlobalPrefs.cpp
    core/midi/GlobalPrefs.h
    core/midi/SynthPrefs.cpp
    # the model: its environment, window ports, drag record and what reaches the active device
    core/model/ModelEnvironment.cpp
    core/model/Note.cpp
    core/model/ODDisplayStringGenerator.cpp
    core/model/ODDisplayStringGenerator.h
    core/model/ODDragDictionary.cpp
    core/model/ODDragDictionary.h
    core/model/ODNoteList.cpp
    core/model/ODSynth.cpp
    core/model/ODSynthConsistency.cpp
    core/model/SXmsg.cpp
    # the GUI's undo actions
    gui/UndoActions.cpp)

file(GLOB_RECURSE files "${SRC}/*.h" "${SRC}/*.cpp")
set(violations 0)
set(stale 0)
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel "${SRC}" "${f}")
  if(rel IN_LIST roots)
    continue()
  endif()
  file(STRINGS "${f}" hits REGEX "Context::current\\(\\)|sharedInstance\\(")
  set(uses 0)
  foreach(line IN LISTS hits)
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    math(EXPR uses "${uses} + 1")
    if(NOT rel IN_LIST allowed)
      string(STRIP "${line}" line)
      message("${rel}: ${line}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
  if(rel IN_LIST allowed AND uses EQUAL 0)
    message("${rel}: listed as allowed but reaches the context no more: take it off the list")
    math(EXPR stale "${stale} + 1")
  endif()
endforeach()
foreach(rel IN LISTS allowed)
  if(NOT EXISTS "${SRC}/${rel}")
    message("${rel}: listed as allowed but there is no such file: take it off the list")
    math(EXPR stale "${stale} + 1")
  endif()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} use(s) of Context::current() or sharedInstance() outside the composition "
                      "roots: give the object its context (or the instance it needs)")
endif()
if(stale GREATER 0)
  message(FATAL_ERROR "${stale} stale entr(ies) in the list of files still allowed to reach the context")
endif()
list(LENGTH allowed left)
message("context: reached only in the composition roots (and ${left} file(s) still listed)")
