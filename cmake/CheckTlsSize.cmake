# cmake -DLIBRARY=<lib.so> -DMAX_BYTES=<n> -P CheckTlsSize.cmake
# Fails when the library's thread-local segment (readelf's TLS program
# header) takes more than MAX_BYTES: every thread of every process that
# links the library pays that much, used or not.
execute_process(COMMAND readelf -lW ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf -lW failed on ${LIBRARY}")
endif()
# TLS  Offset VirtAddr PhysAddr FileSiz MemSiz Flg Align
if(NOT out MATCHES "\n +TLS +0x[0-9a-f]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +0x([0-9a-f]+)")
  message(STATUS "${LIBRARY}: no thread-local segment")
  return()
endif()
math(EXPR bytes "0x${CMAKE_MATCH_1}")
if(bytes GREATER MAX_BYTES)
  message(FATAL_ERROR "${LIBRARY}: thread-local segment of ${bytes} bytes, over ${MAX_BYTES}")
endif()
message(STATUS "${LIBRARY}: thread-local segment of ${bytes} bytes")
