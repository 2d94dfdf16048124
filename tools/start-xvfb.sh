# Sourced by the scripts that run windows in a real X session. start_xvfb DIR SCREEN starts
# Xvfb on a display number of its own (so runs side by side never meet), keeping its fifo
# and log in DIR; it sets x_pid and exports DISPLAY.
start_xvfb() {
    mkfifo "$1/display"
    Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    x_pid=$!
    local number
    read -r -t 20 number <"$1/display" || { echo "Xvfb non parte"; cat "$1/xvfb.log"; exit 1; }
    export DISPLAY=":$number"
}
