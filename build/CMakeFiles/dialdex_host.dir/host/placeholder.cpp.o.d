CMakeFiles/dialdex_host.dir/host/placeholder.cpp.o: \
 /work/main/host/placeholder.cpp /usr/include/stdc-predef.h
