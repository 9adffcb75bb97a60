cmake_minimum_required(VERSION 3.25)
# Fails if a program in PROGRAMS links libgcc's processor probe (__builtin_cpu_supports or a
# function built for several targets pulls it in): a constructor that runs a dozen CPUID
# instructions at every start, each a trip to the host in a virtual machine, whether a kernel
# runs or not. OBJDUMP reads the programs' symbol tables.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${OBJDUMP}" -t "${program}" OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${program}")
  endif()
  # A program without its symbols would pass whatever it links.
  if(NOT symbols MATCHES "[ \t]_?main\n")
    message(FATAL_ERROR "${OBJDUMP} finds no main in ${program}: its symbols are gone")
  endif()
  if(symbols MATCHES "__cpu_indicator_init")
    message(FATAL_ERROR "${program} links libgcc's start-up processor probe (__cpu_indicator_init)")
  endif()
  message(STATUS "${program} runs no processor probe of its own at start-up")
endforeach()
