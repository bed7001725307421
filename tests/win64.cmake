# The tests of the Windows build (cmake/mingw64.cmake), run under wine
# (tests/helpers/wine.sh): one wine prefix, made before the first test and shared by
# all, its wineserver stopped after the last. The test helpers that move
# bytes (trickle, skip, nonblock), the shapes tool and the programs to
# compare with come from a Linux build of the same source, CLAUSE_LINUX_BUILD:
# Windows has nothing for the helpers to do that the Linux ones do not.
#
# As on Linux, each test of the programs runs once on every SIMD
# implementation they hold (NAME@SIMD); one that this processor cannot run
# is skipped, and one that it runs but the Windows programs do not take
# fails (helpers/onsimd-wine.sh). The boundary rows, some 4,400 runs of each program,
# run on the implementations in CLAUSE_WINE_BOUNDARY. Left out: the manual
# pages (the Linux suite checks them), the Debian package and the static
# archive (zip stands for them), and, inside faults, what Windows does not
# have (non-blocking descriptors, SIGPIPE), skipped by name.
set(CLAUSE_LINUX_BUILD "" CACHE PATH "A Linux build of the same source (build/release), whose test helpers the Windows tests use")
# avx512's rows are skipped, like its other tests, where the processor lacks it.
set(CLAUSE_WINE_BOUNDARY "avx512;avx2;none" CACHE STRING "The SIMD implementations whose boundary rows run under wine")
set(CLAUSE_WINE_INPUTS 1000 CACHE STRING "How many generated inputs of each shape the Windows programs are compared on")
get_filename_component(linux "${CLAUSE_LINUX_BUILD}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
foreach(tool clauseflat clausewrap tests/trickle tests/skip tests/nonblock tests/simd
		tests/classes tests/shapes)
	if(NOT EXISTS ${linux}/${tool})
		message(FATAL_ERROR "The Windows tests need a Linux build of the same source, built: "
			"CLAUSE_LINUX_BUILD (now \"${CLAUSE_LINUX_BUILD}\") has no ${tool}. "
			"Build one with: cmake --preset release && cmake --build --preset release, "
			"and pass -DCLAUSE_LINUX_BUILD=build/release, or -DBUILD_TESTING=OFF.")
	endif()
endforeach()

# run/wine starts a Windows program in the build's prefix; run/NAME starts
# the Windows program NAME.
set(prefix ${CMAKE_BINARY_DIR}/wine)
set(wine sh ${CMAKE_CURRENT_SOURCE_DIR}/helpers/wine.sh)
list(JOIN wine " " runwine)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/run/wine
	CONTENT "#!/bin/sh\nexec ${runwine} run ${prefix} \"$@\"\n"
	FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
		GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(target clauseflat clausewrap simd classes)
	set(run_${target} ${CMAKE_BINARY_DIR}/run/${target})
	file(GENERATE OUTPUT ${run_${target}}
		CONTENT "#!/bin/sh\nexec ${runwine} run ${prefix} $<TARGET_FILE:${target}> \"$@\"\n"
		FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
			GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

# Every test that starts wine goes through helpers/winehere.sh, so that
# where wine cannot start as wine.sh starts it (setarch -R refused), each
# is skipped by name with the reason, as tests/ci/win64.sh skips the whole.
set(winehere sh ${CMAKE_CURRENT_SOURCE_DIR}/helpers/winehere.sh)
add_test(NAME wine-start COMMAND ${winehere} wine-start ${wine} start ${prefix})
add_test(NAME wine-stop COMMAND ${winehere} wine-stop ${wine} stop ${prefix})
set_tests_properties(wine-start PROPERTIES FIXTURES_SETUP wine SKIP_RETURN_CODE 77)
set_tests_properties(wine-stop PROPERTIES FIXTURES_CLEANUP wine SKIP_RETURN_CODE 77)
set(shapes ${CMAKE_BINARY_DIR}/shapes)
add_test(NAME shapes COMMAND sh -c "rm -rf \"$0\" && mkdir \"$0\" && \"$1\" \"$0\" \"$2\" 1"
	${shapes} ${linux}/tests/shapes ${CLAUSE_WINE_INPUTS})
set_tests_properties(shapes PROPERTIES FIXTURES_SETUP shapes)

# win_test(NAME SIMDS SCRIPT ARG...): a test of the programs under wine,
# run once on each of SIMDS (NAME@SIMD, labelled SIMD).
function(win_test name simds script)
	foreach(simd ${simds})
		add_test(NAME ${name}@${simd}
			COMMAND ${winehere} ${name}@${simd} sh ${CMAKE_CURRENT_SOURCE_DIR}/helpers/onsimd-wine.sh ${simd} ${run_simd}
				${linux}/tests/simd bash ${CMAKE_CURRENT_SOURCE_DIR}/checks/${script} ${ARGN})
		set_tests_properties(${name}@${simd} PROPERTIES LABELS ${simd}
			SKIP_RETURN_CODE 77 FIXTURES_REQUIRED wine)
	endforeach()
endfunction()
set(every ${clause_simds} none)

foreach(prog clauseflat clausewrap)
	set(cases ${CMAKE_CURRENT_SOURCE_DIR}/cases/${prog}.cases)
	win_test(cli-${prog} "${every}" cli.sh ${run_${prog}} ${cases})
	# The same table with every byte arriving in a read of its own.
	win_test(cli-${prog}-bytewise "${every}" cli.sh ${run_${prog}} ${cases})
	foreach(simd ${every})
		set_property(TEST cli-${prog}-bytewise@${simd} PROPERTY ENVIRONMENT FEED=${linux}/tests/trickle)
	endforeach()
endforeach()

win_test(roundtrip-satlib "${every}" roundtrip.sh ${run_clauseflat} ${run_clausewrap} ${CORPUS_DIR})

# The boundary tables in three parts each, which run at once.
foreach(p flat wrap)
	foreach(mode end window)
		foreach(part 0 1 2)
			win_test(boundary-clause${p}-${mode}-${part} "${CLAUSE_WINE_BOUNDARY}" boundary.sh
				${p} ${mode} ${run_clause${p}} ${CLAUSE_INSIZE} ${linux}/tests/skip ${part}/3)
		endforeach()
	endforeach()
endforeach()

win_test(faults "${every}" faults.sh ${run_clauseflat} ${run_clausewrap} ${linux}/tests/trickle
	${linux}/tests/nonblock ${linux}/tests/closefail)
foreach(simd ${every})
	set_property(TEST faults@${simd} PROPERTY ENVIRONMENT WINDOWS=1)
endforeach()

# The Windows programs against the Linux ones on every generated input, in
# four parts each.
foreach(prog clauseflat clausewrap)
	foreach(part 0 1 2 3)
		win_test(compare-${prog}-${part} "${every}" compare.sh ${run_${prog}} ${linux}/${prog}
			${shapes}/${prog}.list ${part}/4)
		foreach(simd ${every})
			set_property(TEST compare-${prog}-${part}@${simd} APPEND PROPERTY FIXTURES_REQUIRED shapes)
		endforeach()
	endforeach()
endforeach()

# Once for all implementations: the same choice as on Linux, each one's
# masks and compress against the plain definitions, what its objects define
# and how they move vectors on the stack.
add_test(NAME simds COMMAND ${winehere} simds bash ${CMAKE_CURRENT_SOURCE_DIR}/checks/simds-wine.sh
	${run_simd} ${linux}/tests/simd ${run_classes} ${linux}/tests/classes)
set_tests_properties(simds PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)
objects_test(objects)
# The programs whole, with the C and C++ libraries, and the objects of
# every implementation.
list(FILTER objects EXCLUDE REGEX "^[a-z0-9]+$")
foreach(lib ${simdops_objects})
	list(APPEND objects $<TARGET_OBJECTS:${lib}>)
endforeach()
add_test(NAME vecmoves COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/checks/vecmoves.sh ${CMAKE_OBJDUMP}
	${CMAKE_CXX_COMPILER} $<TARGET_FILE:clauseflat> $<TARGET_FILE:clausewrap>
	$<TARGET_FILE:classes> ${objects} $<TARGET_OBJECTS:clauseio>)

add_test(NAME zip
	COMMAND ${winehere} zip bash ${CMAKE_CURRENT_SOURCE_DIR}/checks/zip.sh ${PROJECT_BINARY_DIR}
		${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${CMAKE_OBJDUMP} ${CMAKE_BINARY_DIR}/run/wine ${clause_simds})
set_tests_properties(zip PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)
