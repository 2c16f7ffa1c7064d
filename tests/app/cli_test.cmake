# Checks the flags every run relies on: --help, --version, a headless run of N frames that logs to
# its data folder, and a clear error (exit 2) for an unknown flag.
file(REMOVE_RECURSE ${WORK})

function(run expect_rc)
  execute_process(COMMAND ${TALETAP} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "taletap ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run(0 --help)
if(NOT out MATCHES "--headless" OR NOT out MATCHES "--data-dir")
  message(FATAL_ERROR "--help does not list the flags:\n${out}")
endif()

run(0 --version)
if(NOT out MATCHES "^Tale Tap [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version printed: ${out}")
endif()

run(0 --headless --frames 30 --data-dir ${WORK}/data --seed 7)
if(NOT EXISTS ${WORK}/data/taletap.log)
  message(FATAL_ERROR "a headless run wrote no log to its data folder")
endif()
file(READ ${WORK}/data/taletap.log log)
if(NOT log MATCHES "quit after 30 frames")
  message(FATAL_ERROR "the log does not show 30 frames:\n${log}")
endif()

run(2 --headless --no-such-flag)
if(NOT err MATCHES "unknown option '--no-such-flag'")
  message(FATAL_ERROR "unknown flag message: ${err}")
endif()
run(2 --frames many)

# One game per data folder: while another process holds the folder's lock, a second copy is refused.
run(0 --headless --frames 2 --data-dir ${WORK}/locked)
execute_process(COMMAND flock ${WORK}/locked/taletap.lock ${TALETAP} --headless --frames 2 --data-dir ${WORK}/locked
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "already running")
  message(FATAL_ERROR "a second copy on a locked data folder: exit ${rc}\n${err}")
endif()

# Values the game cannot run with are refused with a message and exit 2, before anything runs.
cmake_policy(SET CMP0007 NEW)  # the empty values below are list entries too
file(WRITE ${WORK}/a-file "not a folder")
foreach(bad
    "--frames;99999999999999;--frames is at most"
    "--fixed-step;nan;--fixed-step needs seconds"
    "--fixed-step;1e-300;--fixed-step needs seconds"
    "--fixed-step;inf;--fixed-step needs seconds"
    "--data-dir;;--data-dir needs a folder"
    "--view;;--view needs an asset key"
    "--screenshot-dir;${WORK}/a-file/shots;--screenshot-dir: cannot write"
    "--ads-fill;1.5;--ads-fill needs a share"
    "--ads-latency;-1;--ads-latency needs seconds"
    "--ads-fail;x;--ads-fail needs a whole error code")
  list(GET bad 0 flag)
  list(GET bad 1 value)
  list(GET bad 2 message)
  execute_process(COMMAND ${TALETAP} --headless --frames 1 ${flag} "${value}" --data-dir ${WORK}/refused
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "${message}")
    message(FATAL_ERROR "taletap ${flag} '${value}': exit ${rc}, expected 2 with '${message}'\n${err}")
  endif()
endforeach()

# The bot plays through the real screens: a first launch, three levels, one JSON line, exit 0.
run(0 --headless --autoplay 3 --policy wrong --seed 5 --data-dir ${WORK}/bot)
if(NOT out MATCHES "^{\"levels\":3,\"won\":0,\"lost\":3,\"level\":0,\"coins\":0,\"inter\":[0-9]+,\"rewarded\":[0-9]+,\"seconds\":[0-9.]+,.*\"mode\":\"story\"}")
  message(FATAL_ERROR "--autoplay printed: ${out}")
endif()
run(0 --headless --autoplay 2 --data-dir ${WORK}/bot)
if(NOT out MATCHES "^{\"levels\":2,\"won\":2,\"lost\":0,\"level\":2,\"coins\":[1-9][0-9]*,")
  message(FATAL_ERROR "--autoplay (right answers) printed: ${out}")
endif()
# With the ads policy a video claims the multiplier; skipped videos pay nothing.
run(0 --headless --autoplay 4 --policy ads --seed 3 --data-dir ${WORK}/bot-ads)
if(NOT out MATCHES "\"rewarded\":[1-9]")
  message(FATAL_ERROR "--autoplay --policy ads printed: ${out}")
endif()
run(0 --headless --autoplay 4 --policy ads --ads-skip --seed 3 --data-dir ${WORK}/bot-skip)
if(NOT out MATCHES "\"rewarded\":0,")
  message(FATAL_ERROR "--autoplay --policy ads --ads-skip printed: ${out}")
endif()
# Spending: the first win's free spin on the wheel, then a shop item after each win once the shop
# is open (from the fourth level), bought with the coins won.
run(0 --headless --autoplay 5 --spend --data-dir ${WORK}/bot-spend)
if(NOT out MATCHES "\"won\":5,.*\"items\":[1-9][0-9]*,\"spins\":1,\"mode\":\"story\"}")
  message(FATAL_ERROR "--autoplay --spend printed: ${out}")
endif()
run(2 --autoplay 0)
run(2 --autoplay 3 --policy sideways)
run(2 --autoplay 3 --mode sideways)
# The other modes open from the main screen once the story levels unlock their buttons; only the
# mode's own levels count. A drag is a finger's press, moves and release.
run(0 --headless --autoplay 3 --mode drag --data-dir ${WORK}/bot-drag)
if(NOT out MATCHES "\"level\":7,.*\"mode\":\"drag\",\"modeLevels\":3,\"dopLevel\":3}")
  message(FATAL_ERROR "--autoplay --mode drag printed: ${out}")
endif()
run(0 --headless --autoplay 2 --mode premium --data-dir ${WORK}/bot-premium)
if(NOT out MATCHES "\"rewarded\":1,.*\"mode\":\"premium\",\"modeLevels\":2,\"premiumLevels\":\[2,0,0,0,0\]}")
  message(FATAL_ERROR "--autoplay --mode premium printed: ${out}")
endif()
# Without videos a locked story cannot open: the bot says so and exits 1 instead of tapping forever.
run(1 --headless --autoplay 2 --mode premium --ads-fill 0 --data-dir ${WORK}/bot-premium-novideo)
if(NOT out MATCHES "\"error\":\"premium story 0 stayed locked")
  message(FATAL_ERROR "--autoplay --mode premium --ads-fill 0 printed: ${out}")
endif()
