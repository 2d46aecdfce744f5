# Empty compiler generated dependencies file for dialdex_toolkit.
# This may be replaced when dependencies are built.
