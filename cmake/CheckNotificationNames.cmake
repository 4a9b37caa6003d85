# cmake -DSRC=<src> -P CheckNotificationNames.cmake
# Fails when a notification name (or a settings key) reaches post(), addObserver() or observe() as
# a bare string literal instead of the constant its poster declares (notifications::..., keys::...).
file(GLOB_RECURSE files "${SRC}/*.h" "${SRC}/*.cpp")
set(violations 0)
foreach(f IN LISTS files)
  file(READ "${f}" text)
  # A literal first argument, also on the line after the opening parenthesis.
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(post|addObserver|observe)\\([ \t\r\n]*\"[^\"\n]*\"" hits "${text}")
  foreach(hit IN LISTS hits)
    file(RELATIVE_PATH rel "${SRC}" "${f}")
    string(REGEX REPLACE "[ \t\r\n]+" " " hit "${hit}")
    string(STRIP "${hit}" hit)
    message("${rel}: ${hit}")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} notification name(s) or key(s) passed as a string literal: use the poster's constant")
endif()
message("notification names: every post and observation names a constant")
