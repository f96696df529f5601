# Runs arena_replay built against the simulation at two optimisation levels on the same scripted
# sessions and requires identical per-frame hashes.
# Inputs: FIRST, SECOND (the two executables), WORK_DIR.
set(sessions
  "--generate 12000:1"
  "--generate 12000:7 --seed 99 --rank 80 --shot homing --loadout gap,bomb,dodge_roll"
  "--generate 12000:3 --seed 123456789012 --rank 255 --shot wide --loadout attack_boost,garbage_attack,none"
  "--generate 3600:11 --seed 5 --rank 30 --preset fan_vortex"
  "--generate 5940:21 --seed 31 --rank 255 --preset fan_vortex"
  "--generate 5940:22 --seed 32 --rank 255 --preset orbit_split"
  "--generate 5940:23 --seed 33 --rank 255 --preset drift_sandbox")
set(index 0)
foreach(session IN LISTS sessions)
  separate_arguments(session_args UNIX_COMMAND "${session}")
  foreach(which FIRST SECOND)
    execute_process(COMMAND "${${which}}" ${session_args}
                    OUTPUT_FILE "${WORK_DIR}/replay_${index}_${which}.txt"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${${which}} ${session} failed: ${status}")
    endif()
  endforeach()
  file(READ "${WORK_DIR}/replay_${index}_FIRST.txt" first)
  file(READ "${WORK_DIR}/replay_${index}_SECOND.txt" second)
  string(REGEX MATCHALL "\n" lines "${first}")
  list(LENGTH lines line_count)
  if(line_count LESS 3600)
    message(FATAL_ERROR "session '${session}' printed only ${line_count} frames")
  endif()
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "session '${session}' differs between the two builds; see ${WORK_DIR}/replay_${index}_*.txt")
  endif()
  message(STATUS "session '${session}': ${line_count} frames identical")
  math(EXPR index "${index} + 1")
endforeach()
