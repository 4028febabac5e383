# bash completion for tovrel: subcommands, the options of each, and their
# values (kinds, form versions found in the definitions folder, languages,
# error codes, folders and files), and the CSV files given without a
# subcommand. Installed as
# share/bash-completion/completions/tovrel; or: source completion/tovrel.bash

# Form code of each kind, as the definition file names carry it.
_tovrel_form_of_kind() {
  case $1 in
    001) echo TEG800 ;;
    002) echo TEG810 ;;
    003) echo TEG822 ;;
    004) echo TEG830 ;;
    005) echo TEG840 ;;
    006) echo TEG850 ;;
  esac
}

# The value of OPTION on the command line so far (either "--opt value" or
# "--opt=value", which bash splits at "=").
_tovrel_option_value() {
  local option=$1 i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == "$option" ]]; then
      if [[ ${COMP_WORDS[i + 1]} == = ]]; then
        echo "${COMP_WORDS[i + 2]}"
      else
        echo "${COMP_WORDS[i + 1]}"
      fi
      return
    fi
  done
}

# The definitions folder the run will use: --definitions, or the bundled
# folder of an installed tool (PREFIX/bin/tovrel -> PREFIX/share/...).
_tovrel_definitions() {
  local folder tool
  folder=$(_tovrel_option_value --definitions)
  if [[ -n $folder ]]; then
    folder=${folder/#\~/$HOME}
  else
    tool=$(command -v -- "${COMP_WORDS[0]}" 2>/dev/null) || return
    folder=${tool%/*}/../share/tovrel/definitions
  fi
  [[ -d $folder ]] && echo "$folder"
}

# The form versions of the definitions folder, of the kind given if any.
_tovrel_form_versions() {
  local folder form file name
  folder=$(_tovrel_definitions) || return
  [[ -n $folder ]] || return
  form=$(_tovrel_form_of_kind "$(_tovrel_option_value --kind)")
  for file in "$folder"/*_*_vld.xml; do
    # Without a known kind, the versions of every form.
    [[ -z $form || ${file##*/} == "${form}"_* ]] || continue
    [[ -e $file ]] || continue
    name=${file##*/}
    name=${name#*_}
    echo "${name%_vld.xml}"
  done | sort -u
}

# The error codes, as the tool itself lists them.
_tovrel_codes() {
  local tool
  tool=$(command -v -- "${COMP_WORDS[0]}" 2>/dev/null) || return
  "$tool" explain 2>/dev/null | while read -r code _; do
    [[ $code == HCD* ]] && echo "$code"
  done
}

# Files matching PATTERN (and folders, to walk into).
_tovrel_files() {
  local cur=$1 pattern=$2
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -X "!$pattern" -- "$cur"; compgen -d -- "$cur")
}

_tovrel() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local subcommands="check convert convert-data explain help app"
  local run_options="--kind --form-version --definitions --json --report --quiet --lang --help"
  local command="" i options
  COMPREPLY=()

  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      check | convert | convert-data | explain | help | app)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done

  # "--opt=value": bash makes "=" a word of its own.
  if [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=""
  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  case $prev in
    --kind)
      mapfile -t COMPREPLY < <(compgen -W "001 002 003 004 005 006" -- "$cur")
      return
      ;;
    --form-version)
      mapfile -t COMPREPLY < <(compgen -W "$(_tovrel_form_versions)" -- "$cur")
      return
      ;;
    --definitions | --output)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --report)
      _tovrel_files "$cur" '*.html'
      return
      ;;
    --lang)
      mapfile -t COMPREPLY < <(compgen -W "ja en" -- "$cur")
      return
      ;;
    --software | --producer | --port)
      return
      ;;
  esac

  case $command in
    "")
      # Files without a subcommand (tovrel FILE...: each checked, its
      # report beside it): after a first word that is no option, or for a
      # word that is plainly a path.
      if [[ $COMP_CWORD -ge 2 && ${COMP_WORDS[1]} != -* ]] || [[ $cur == */* || $cur == .* || $cur == "~"* ]]; then
        _tovrel_files "$cur" '*.[cC][sS][vV]'
      else
        mapfile -t COMPREPLY < <(compgen -W "$subcommands --help --version" -- "$cur")
      fi
      return
      ;;
    help)
      mapfile -t COMPREPLY < <(compgen -W "$subcommands" -- "$cur")
      return
      ;;
    explain)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--kind --form-version --definitions --lang --help" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -W "$(_tovrel_codes)" -- "$cur")
      fi
      return
      ;;
    check) options=$run_options ;;
    convert) options="$run_options --software --producer --output --output-shared" ;;
    convert-data) options="$run_options --software --producer --lines" ;;
    app) options="--kind --form-version --definitions --lang --no-browser --port --help" ;;
  esac

  if [[ $cur == -* && $cur != - ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    _tovrel_files "$cur" '*.[cC][sS][vV]'
    [[ $command == convert-data && -z $cur ]] && COMPREPLY+=(-)
  fi
}

complete -F _tovrel tovrel
