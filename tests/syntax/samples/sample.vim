" sample.vim: Vim script for the golden test.
" Options and a mapping.
set nocompatible tabstop=4
let g:loaded_sample = 1
let s:count = 0x1F

function! s:Greet(name, ...) abort
  " Say hello a:0 times.
  let l:times = a:0 > 0 ? a:1 : 2
  for i in range(l:times)
    echo "Hello, " . a:name . "\n"
    let s:count += 1
  endfor
  return 'it''s done'
endfunction

augroup sample
  autocmd!
  autocmd BufWritePre *.txt call s:Greet('file') | " trailing comment
augroup END

nnoremap <silent> <Leader>g :call <SID>Greet(expand('<cword>'))<CR>
if has('nvim') && &number
  call sample#util#Setup(v:true, $HOME)
endif
let @a = "x"
  \ . "continued"
hi Comment guifg=#5f87d7 ctermfg=16 " a trailing comment
" Ex commands at the head of a line, :syntax arguments, a comment after tabs.
menutrans &Help	&Hilfe
syn region sampleBlock start=/{/ skip=/\\}/ end=/}/ contained
		" indented by tabs, with "quotes" in it
let s:lines =<< trim END
  text of a here-document, not a command
END
syn region sampleString start=+"+ skip=+\\"+ end=+"+ contains=sampleEscape
