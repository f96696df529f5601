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
  "--generate 5940:23 --seed 33 --rank 255 --preset drift_sandbox"
  # Two arenas sending garbage to each other for a whole practice round.
  "--versus --generate 5940:41 --seed 41"
  "--versus --auto-garbage --generate 5940:42 --seed 42 --rank 60 --shot wide"
  "--versus --auto-garbage --generate 5940:43 --seed 43 --rank 255 --preset orbit_split")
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

# One press changed at frame 300 leaves the first 300 hashes alone and changes every later one, in
# both builds alike.
file(WRITE "${WORK_DIR}/press_base.txt" "300 1 -0.5 f\n1 1 -0.5 f\n299 -1 0.5 fs\n")
file(WRITE "${WORK_DIR}/press_changed.txt" "300 1 -0.5 f\n1 1 -0.5 f3\n299 -1 0.5 fs\n")
foreach(which FIRST SECOND)
  foreach(script base changed)
    execute_process(COMMAND "${${which}}" --seed 4 "${WORK_DIR}/press_${script}.txt"
                    OUTPUT_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${${which}} press_${script}.txt failed: ${status}")
    endif()
    string(REGEX REPLACE "\n$" "" out "${out}")
    string(REPLACE "\n" ";" ${which}_${script} "${out}")
  endforeach()
  list(LENGTH ${which}_base frames)
  if(NOT frames EQUAL 600)
    message(FATAL_ERROR "the press sessions should print 600 frames, not ${frames}")
  endif()
  foreach(frame RANGE 599)
    list(GET ${which}_base ${frame} base_line)
    list(GET ${which}_changed ${frame} changed_line)
    if(frame LESS 300 AND NOT base_line STREQUAL changed_line)
      message(FATAL_ERROR "frame ${frame} differs before the changed press: ${base_line} / ${changed_line}")
    elseif(NOT frame LESS 300 AND base_line STREQUAL changed_line)
      message(FATAL_ERROR "frame ${frame} hashes alike after the changed press: ${base_line}")
    endif()
  endforeach()
endforeach()
if(NOT FIRST_changed STREQUAL SECOND_changed)
  message(FATAL_ERROR "the changed press session differs between the two builds")
endif()
message(STATUS "a press changed at frame 300 changes every hash from frame 300 on, in both builds")
