# A headless bot session recorded with --record and played back with --replay reaches the same
# save bytes and draws the same pictures at the same frames; recordings the game cannot trust are
# refused with a message and exit 2.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/shots-a ${WORK}/shots-b)

function(run expect_rc)
  execute_process(COMMAND ${TALETAP} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "taletap ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}\n${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Wins, losses and ads: a session that goes through every screen the bot knows.
run(0 --headless --data-dir ${WORK}/a --autoplay 4 --policy random --seed 11 --record ${WORK}/session.jsonl
    --screenshot-dir ${WORK}/shots-a --screenshot-every 90)
run(0 --headless --data-dir ${WORK}/b --replay ${WORK}/session.jsonl --screenshot-dir ${WORK}/shots-b --screenshot-every 90)

file(SHA256 ${WORK}/a/GameData.gd save_a)
file(SHA256 ${WORK}/b/GameData.gd save_b)
if(NOT save_a STREQUAL save_b)
  message(FATAL_ERROR "the replay's save differs from the recorded session's")
endif()
file(GLOB shots RELATIVE ${WORK}/shots-a ${WORK}/shots-a/*.png)
list(LENGTH shots count)
if(count LESS 10)
  message(FATAL_ERROR "the recorded session drew only ${count} pictures")
endif()
foreach(shot ${shots})
  if(NOT EXISTS ${WORK}/shots-b/${shot})
    message(FATAL_ERROR "the replay drew no ${shot}")
  endif()
  file(SHA256 ${WORK}/shots-a/${shot} a)
  file(SHA256 ${WORK}/shots-b/${shot} b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "picture ${shot} differs between the session and its replay")
  endif()
endforeach()

# Without its moves the same header plays another game: the comparison above is not vacuous.
file(STRINGS ${WORK}/session.jsonl lines)
list(GET lines 0 header)
file(WRITE ${WORK}/still.jsonl "${header}\n")
run(0 --headless --data-dir ${WORK}/c --replay ${WORK}/still.jsonl)
file(SHA256 ${WORK}/c/GameData.gd save_c)
if(save_c STREQUAL save_a)
  message(FATAL_ERROR "a replay without input reached the bot's save")
endif()

# Never over a player's save.
run(2 --headless --data-dir ${WORK}/a --replay ${WORK}/session.jsonl)
if(NOT err MATCHES "holds a save")
  message(FATAL_ERROR "replay over a save: ${err}")
endif()

string(REPLACE "\"taletap_recording\":1" "\"taletap_recording\":9" future "${header}")
string(REPLACE "\"args\":[]" "\"args\":[\"--service\",\"analytics_url=http://x\"]" foreign "${header}")
string(REPLACE "\"frames\":" "\"frames\":1,\"x\":" short "${header}")
cmake_policy(SET CMP0007 NEW)
set(cases
    "future|${future}|not the one this game reads"
    "foreign|${foreign}|does not replay"
    "late|${short}\n{\"f\":5,\"k\":\"key\",\"key\":27,\"down\":true}|past the session's end"
    "order|${header}\n{\"f\":5,\"k\":\"key\",\"key\":27,\"down\":true}\n{\"f\":4,\"k\":\"key\",\"key\":27,\"down\":false}|out of frame order"
    "events|{\"f\":1,\"k\":\"cancel\"}|no session header"
    "text|garbage|not a JSON object")
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  list(GET parts 2 why)
  file(WRITE ${WORK}/${name}.jsonl "${text}\n")
  run(2 --headless --data-dir ${WORK}/bad-${name} --replay ${WORK}/${name}.jsonl)
  if(NOT err MATCHES "${why}")
    message(FATAL_ERROR "recording '${name}': ${err}")
  endif()
endforeach()
