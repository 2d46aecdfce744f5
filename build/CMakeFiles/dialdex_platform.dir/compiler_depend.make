# Empty compiler generated dependencies file for dialdex_platform.
# This may be replaced when dependencies are built.
