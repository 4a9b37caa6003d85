# cmake -DSRC=<src> -P CheckSettingsKeys.cmake
# Fails when a settings key is spelled as a string literal ("OD_...) in product code instead of
# naming its constant in util/SettingsKeys.h. Comment lines (// and ///) may name a key.
set(keys_header "${SRC}/core/util/SettingsKeys.h")
file(GLOB_RECURSE files "${SRC}/*.h" "${SRC}/*.cpp")
set(violations 0)
foreach(f IN LISTS files)
  if(f STREQUAL keys_header)
    continue()
  endif()
  # Lines whose first non-blank characters are not "//" and that hold "OD_.
  file(STRINGS "${f}" hits REGEX "^[ \t]*([^/ \t]|/[^/]).*\"OD_")
  foreach(line IN LISTS hits)
    file(RELATIVE_PATH rel "${SRC}" "${f}")
    string(STRIP "${line}" line)
    message("${rel}: ${line}")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} settings key literal(s) outside util/SettingsKeys.h: use keys::...")
endif()
message("settings keys: no literal outside util/SettingsKeys.h")
