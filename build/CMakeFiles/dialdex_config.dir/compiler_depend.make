# Empty compiler generated dependencies file for dialdex_config.
# This may be replaced when dependencies are built.
