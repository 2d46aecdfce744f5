# Empty compiler generated dependencies file for dialdex_door.
# This may be replaced when dependencies are built.
