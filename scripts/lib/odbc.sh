# Shared by scripts that run the program on a data source of their own.
# shellcheck shell=bash

# The path of an installed ODBC driver library (libsqlite3odbc.so,
# psqlodbcw.so); empty when it is not installed.
korvadel_odbc_driver() {
    ls /usr/lib/*/odbc/"$1" 2>/dev/null | head -n 1
}

# A password as the host sends it in --pwdencode: each byte as two letters
# of the default alphabet (A to P), high four bits first.
korvadel_scramble_password() {
    printf '%s' "$1" | od -An -tx1 | tr -d ' \n' | tr '0-9a-f' 'A-P'
}
