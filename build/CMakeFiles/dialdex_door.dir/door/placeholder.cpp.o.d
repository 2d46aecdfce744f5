CMakeFiles/dialdex_door.dir/door/placeholder.cpp.o: \
 /work/main/door/placeholder.cpp /usr/include/stdc-predef.h
