# Writes the emoji table from Unicode's emoji-test.txt: every fully-qualified
# emoji with its English name and group, skin-tone forms listed under the
# emoji they follow. Run as: cmake -DINPUT=<emoji-test.txt> -DOUTPUT=<.cpp> -P emoji_set.cmake
file(READ "${INPUT}" content)
# One list element per line; the file holds no brackets, and its semicolons become bars.
string(REPLACE ";" "|" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(groups "")
set(emojis "")
set(tones "")
set(group_index -1)
set(group_first 0)
set(emoji_count 0)
set(tone_count 0)
set(keep_group OFF)
set(pending_base "")

macro(flush_base)
  if(NOT pending_base STREQUAL "")
    math(EXPR tones_of_base "${tone_count} - ${base_first_tone}")
    string(APPEND emojis "    {${pending_base}, ${group_index}, ${base_first_tone}, ${tones_of_base}},\n")
    math(EXPR emoji_count "${emoji_count} + 1")
    set(pending_base "")
  endif()
endmacro()

macro(flush_group)
  flush_base()
  if(keep_group)
    math(EXPR group_size "${emoji_count} - ${group_first}")
    string(APPEND groups "    {\"${group_name}\", ${group_first}, ${group_size}},\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^# group: (.+)$")
    flush_group()
    set(group_name "${CMAKE_MATCH_1}")
    if(group_name STREQUAL "Component")
      set(keep_group OFF)
    else()
      set(keep_group ON)
      math(EXPR group_index "${group_index} + 1")
      set(group_first ${emoji_count})
    endif()
  elseif(keep_group AND line MATCHES "^([0-9A-F ]*[0-9A-F]) +\\| fully-qualified +# [^ ]+ E[0-9]+\\.[0-9]+ (.+)$")
    set(codes "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    string(REPLACE "\\" "\\\\" name "${name}")
    string(REPLACE "\"" "\\\"" name "${name}")
    string(REPLACE " " ";" codes "${codes}")
    set(text "")
    foreach(code IN LISTS codes)
      set(padded "0000000${code}")
      string(LENGTH "${padded}" length)
      math(EXPR start "${length} - 8")
      string(SUBSTRING "${padded}" ${start} 8 padded)
      string(APPEND text "\\U${padded}")
    endforeach()
    if(name MATCHES ": .*skin tone" AND NOT pending_base STREQUAL "")
      string(APPEND tones "    {\"${text}\", \"${name}\"},\n")
      math(EXPR tone_count "${tone_count} + 1")
    else()
      flush_base()
      set(pending_base "\"${text}\", \"${name}\"")
      set(base_first_tone ${tone_count})
    endif()
  endif()
endforeach()
flush_group()

file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"platform/emoji_set.h\"

namespace EmojiSet {
namespace {

const Group groupTable[] = {
${groups}};

const Emoji emojiTable[] = {
${emojis}};

const Tone toneTable[] = {
${tones}};

} // namespace

std::span<const Group> groups() { return groupTable; }
std::span<const Emoji> emojis() { return emojiTable; }
std::span<const Tone> tones() { return toneTable; }

} // namespace EmojiSet
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
