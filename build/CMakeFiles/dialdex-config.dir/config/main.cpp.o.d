CMakeFiles/dialdex-config.dir/config/main.cpp.o: \
 /work/main/config/main.cpp /usr/include/stdc-predef.h
