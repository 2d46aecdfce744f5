# Empty dependencies file for dialdex_host.
# This may be replaced when dependencies are built.
