# What zsh's completion offers for command lines: each is put into the line editor of an
# interactive zsh and completed there, as a Tab at its end would.
#   zsh zsh_complete.zsh FPATH_DIR OUT LINE...
# The words offered for line N (from 1) go to OUT.N, one a line; OUT.done tells that all are there.
zmodload zsh/zpty || exit 1
dir=$1 out=$2
shift 2

# 77: no pseudo-terminal to be had (a bare chroot): the caller skips zsh.
zpty shell zsh -f -i 2>/dev/null || exit 77
zpty -w shell "fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D; unsetopt autolist listambiguous beep"
zpty -w shell "lines=(${(j: :)${(q)@}}) out=${(q)out}"
# Every word that a completion function hands to compadd and that fits what is typed.
zpty -w shell 'compadd() { local -a hits; builtin compadd -O hits "$@"; print -rl -- $hits >> $out.$n; builtin compadd "$@" }'
zpty -w shell 'complete-next() { (( ++n )); : > $out.$n; BUFFER=$lines[n]; CURSOR=$#BUFFER; zle complete-word; BUFFER=; zle accept-line }'
zpty -w shell 'zle -N complete-next; bindkey "^X^T" complete-next; n=0'
# Keys the terminal passes on as they are, also while the shell runs a command.
for line in "$@"; do zpty -n -w shell $'\C-X\C-T'; done
zpty -w shell ": > \$out.done"
for i in {1..200}; do
  [[ -e $out.done ]] && break
  zpty -r -t shell text  # the terminal's output is read, so that the shell never waits on it
  sleep 0.05
done
zpty -d shell
[[ -e $out.done ]]
