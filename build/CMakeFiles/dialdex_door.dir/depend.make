# Empty dependencies file for dialdex_door.
# This may be replaced when dependencies are built.
