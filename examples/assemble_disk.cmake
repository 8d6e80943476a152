# Assembles the sample installation disk in a folder of the build:
#   cmake -DSOURCE=<examples/disk> -DOUT=<folder> -DFILES=<a|b|...>
#         [-DPROGRAMS=<NAME.EXE=path|...>] [-DGRPLINK=<path>] -P assemble_disk.cmake
# FILES are the disk's own files, relative to SOURCE. PROGRAMS are the built
# Windows programs, copied into PROGRAMS\ on the disk, and GRPLINK the built
# grplink.exe, copied to the disk's root as GRPLINK.EXE. Without them (no cross
# compiler) each program is a marked stand-in file and STANDIN.TXT says so.
# The folder is made anew every time, so nothing of an earlier disk stays.
set(STANDIN_NAMES "VELLOQ.EXE=Velloq!;GALLIX.EXE=GALLIX;OUTLYN.EXE=Tamber OUTLYN;KERNBOX.EXE=KERNBOX")

# Lists come separated by "|", which passes a command line unchanged.
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/PROGRAMS")
foreach(f IN LISTS FILES)
  get_filename_component(dir "${f}" DIRECTORY)
  file(COPY "${SOURCE}/${f}" DESTINATION "${OUT}/${dir}")
endforeach()

set(CRLF "\r\n")
if(PROGRAMS)
  foreach(entry IN LISTS PROGRAMS)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 path)
    configure_file("${path}" "${OUT}/PROGRAMS/${name}" COPYONLY)
  endforeach()
  configure_file("${GRPLINK}" "${OUT}/GRPLINK.EXE" COPYONLY)
else()
  foreach(entry IN LISTS STANDIN_NAMES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 title)
    file(WRITE "${OUT}/PROGRAMS/${name}"
      "SAMPLE FILE: stands in for the Windows program ${title} (${name}).${CRLF}")
  endforeach()
  file(WRITE "${OUT}/GRPLINK.EXE"
    "SAMPLE FILE: stands in for GRPLINK.EXE, the Windows program that makes the group.${CRLF}")
  file(WRITE "${OUT}/STANDIN.TXT"
    "This disk was assembled without the mingw-w64 cross compiler: VELLOQ.EXE,${CRLF}"
    "GALLIX.EXE, OUTLYN.EXE, KERNBOX.EXE and GRPLINK.EXE are stand-in files, not${CRLF}"
    "Windows programs. The installation works all the same on the POSIX host.${CRLF}")
endif()
