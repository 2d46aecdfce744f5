CMakeFiles/dialdex_config.dir/config/placeholder.cpp.o: \
 /work/main/config/placeholder.cpp /usr/include/stdc-predef.h
