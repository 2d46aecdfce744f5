# Empty dependencies file for dialdex_toolkit.
# This may be replaced when dependencies are built.
