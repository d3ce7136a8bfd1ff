# include_line(CONTENT INCLUDE OUT): the 1-based line of the first INCLUDE text
# in CONTENT, for the layering checks' messages.
function(include_line content include out)
  string(FIND "${content}" "${include}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks line)
  math(EXPR line "${line} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()
