# Empty compiler generated dependencies file for dialdex.
# This may be replaced when dependencies are built.
