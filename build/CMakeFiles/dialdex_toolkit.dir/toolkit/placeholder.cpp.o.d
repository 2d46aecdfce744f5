CMakeFiles/dialdex_toolkit.dir/toolkit/placeholder.cpp.o: \
 /work/main/toolkit/placeholder.cpp /usr/include/stdc-predef.h
