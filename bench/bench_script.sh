# Sourced by the benches.
# fill_bench_config CONFIG PRODUCT_PROGRAMS COM_DLL: the stand-in programs a full installation
# needs (from the build given: Linux or Windows fixtures), a key pair and the script, around the
# payload already in (or linked as) CONFIG/payload.
fill_bench_config() {
  mkdir -p "$1/files"
  cp "$2/NDISInst.exe" "$2/q7clean_glaven.exe" "$1/files/"
  cp "$3" "$1/files/Q7MigrationExt.dll"
  glaven-pack keygen "$1" --bits 1024 >/dev/null
  write_bench_script "$1"
}

# write_bench_script CONFIG writes CONFIG/Builder_glaven.txt for the
# payload in CONFIG/payload (a folder or a link to one) with what a full installation needs
# beside it (the stand-in programs in CONFIG/files, a registry value).
write_bench_script() {
  local config="$1" file folder
  {
    echo "FILE_PACK_SECTION"
    echo "files/q7clean_glaven.exe | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | q7clean_glaven.exe | any |"
    echo "files/Q7MigrationExt.dll | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | Q7MigrationExt.dll | any |"
    echo "files/NDISInst.exe | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp | NDISInst.exe | any |"
    (cd "$config" && find payload/ -type f | sort) | while read -r file; do
      folder="${file%/*}"
      echo "$file | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\${folder//\//\\} | ${file##*/} | any |"
    done
    echo "Builder_glaven.txt | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp | Builder_glaven.txt | any |"
    echo "REGISTRY_SECTION"
    echo "SETVALUE | HKLM | SOFTWARE\\Vorantis\\Q7 | DWORD | Bench | 1 |"
  } >"$config/Builder_glaven.txt"
}
