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

file(GLOB_RECURSE files "${SRC}/*.h" "${SRC}/*.cpp")
set(violations 0)
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel "${SRC}" "${f}")
  if(rel IN_LIST roots)
    continue()
  endif()
  # Lines whose first non-blank characters are not "//" and that reach the context.
  file(STRINGS "${f}" hits REGEX "^[ \t]*([^/ \t]|/[^/]).*(Context::current\\(\\)|sharedInstance\\()")
  foreach(line IN LISTS hits)
    string(STRIP "${line}" line)
    message("${rel}: ${line}")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} use(s) of Context::current() or sharedInstance() outside the composition "
                      "roots: give the object its context (or the instance it needs)")
endif()
message("context: reached only in the composition roots")
