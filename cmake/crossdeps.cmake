# Read by CPack in a cross build, where dpkg-shlibdeps knows none of the
# target's libraries: the package depends on the C library from the newest
# symbol version the programs use.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
	return()
endif()
set(need 0)
foreach(prog ${CPACK_CLAUSE_PROGRAMS})
	execute_process(COMMAND ${CPACK_CLAUSE_OBJDUMP} -T ${prog}
		OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
	if(failed)
		message(FATAL_ERROR "${CPACK_CLAUSE_OBJDUMP} -T ${prog} failed")
	endif()
	string(REGEX MATCHALL "GLIBC_[0-9.]+" versions "${symbols}")
	foreach(v ${versions})
		string(REPLACE "GLIBC_" "" v ${v})
		if(v VERSION_GREATER need)
			set(need ${v})
		endif()
	endforeach()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${need})")
