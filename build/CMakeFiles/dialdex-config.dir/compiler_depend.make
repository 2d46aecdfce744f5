# Empty compiler generated dependencies file for dialdex-config.
# This may be replaced when dependencies are built.
