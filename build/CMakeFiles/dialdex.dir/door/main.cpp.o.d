CMakeFiles/dialdex.dir/door/main.cpp.o: /work/main/door/main.cpp \
 /usr/include/stdc-predef.h
