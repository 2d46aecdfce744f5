file(REMOVE_RECURSE
  "libdialdex_door.a"
)
