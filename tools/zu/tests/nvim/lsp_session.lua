-- A session in neovim's own language server client with zu lsp: open the
-- fixture project's source, ask for completion after "->" and jump to a
-- definition. Quits with status 0 when every check held, 1 otherwise.
local zu = os.getenv('ZU_BINARY')
local fixture = os.getenv('ZU_LSP_FIXTURE')
local project = fixture .. '/project'
local source = project .. '/src/main.cpp'
local header = fixture .. '/system/include/Widget.h'
local timeout = 20000

local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write('FAILED: ' .. what .. '\n')
  end
end

local function finish()
  for _, client in pairs(vim.lsp.get_active_clients()) do
    client.stop()
  end
  io.stderr:write(failures == 0 and 'ok\n' or (failures .. ' checks failed\n'))
  vim.cmd(failures == 0 and 'qall!' or 'cquit 1')
end

local function line_of(path, text)
  local number = 0
  for line in io.lines(path) do
    number = number + 1
    if line:find(text, 1, true) then
      return number
    end
  end
  return -1
end

local ok, err = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(source))
  local buffer = vim.api.nvim_get_current_buf()
  local scans_ended = 0
  local config = {
    name = 'zu',
    cmd = { zu, 'lsp' },
    root_dir = project,
    -- Each edit goes to the server at once, before the request after it.
    flags = { debounce_text_changes = 0 },
    handlers = {
      ['$/progress'] = function(_, result)
        if result and result.value and result.value.kind == 'end' then
          scans_ended = scans_ended + 1
        end
      end,
    },
  }
  local client_id
  if vim.lsp.start then
    client_id = vim.lsp.start(config)
  else
    client_id = vim.lsp.start_client(config)
    vim.lsp.buf_attach_client(buffer, client_id)
  end
  check(client_id ~= nil, 'the client started')
  check(vim.wait(timeout, function() return scans_ended >= 2 end, 10), 'the scans ended')

  -- A new line "  panel->" typed before "return 0;", the cursor after it.
  local line = line_of(source, 'return 0;')
  vim.api.nvim_buf_set_lines(buffer, line - 1, line - 1, false, { '  panel->' })
  -- The position after "->", as in insert mode (normal mode's cursor
  -- cannot stand past a line's last character).
  local position = { textDocument = { uri = vim.uri_from_bufnr(buffer) }, position = { line = line - 1, character = 9 } }
  local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/completion', position, timeout)
  local items = {}
  for _, answer in pairs(answers or {}) do
    local result = answer.result or {}
    for _, item in ipairs(result.items or result) do
      items[item.label] = (items[item.label] or 0) + 1
      if item.label == 'Resize' then
        check(item.detail == 'void Widget::Resize(int width, int height = 0)', 'the signature of Resize: ' .. tostring(item.detail))
        check(item.kind == vim.lsp.protocol.CompletionItemKind.Method, 'Resize is a method')
      end
    end
  end
  for _, label in ipairs({ 'Resize', 'Width', 'Paint', 'Title', 'AddChild', 'fPainter' }) do
    check(items[label] ~= nil, 'completion offers ' .. label)
  end
  check(items['Paint'] == 1, 'an override comes once')
  check(items['fSecret'] == nil, 'no private member of the base')

  -- Jump from the call of an inherited method to its declaration.
  local call = line_of(source, 'panel->Resize')
  vim.api.nvim_win_set_cursor(0, { call, 10 })
  vim.lsp.buf.definition()
  local jumped = vim.wait(timeout, function()
    return vim.api.nvim_buf_get_name(0) == header
  end, 10)
  check(jumped, 'the definition opens Widget.h, not ' .. vim.api.nvim_buf_get_name(0))
  if jumped then
    local row = vim.api.nvim_win_get_cursor(0)[1]
    check(row == line_of(header, 'void Resize'), 'the cursor is on the declaration of Resize, not on line ' .. row)
  end
end)
if not ok then
  failures = failures + 1
  io.stderr:write('error: ' .. tostring(err) .. '\n')
end
finish()
