# Sourced by the benches: write_bench_script CONFIG writes CONFIG/Builder_glaven.txt for the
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
