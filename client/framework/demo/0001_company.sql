-- The demo factory's company data, in the parameter window's order.
INSERT INTO TSysParam (ParamType, ParamName, ParamDesc, ParamValue, ParamOrder) VALUES
  ('CO', 'CompanyName', '企业名称', '宁波恒达制衣有限公司', 1),
  ('CO', 'Corporation', '法人代表', '陈国栋', 2),
  ('CO', 'Tel', '联系电话', '0574-88231166', 3),
  ('CO', 'Fax', '传真号码', '0574-88231168', 4),
  ('CO', 'WebSite', '网址', 'www.hengda-garment.example', 5),
  ('CO', 'Email', 'EMail', 'office@hengda-garment.example', 6),
  ('CO', 'PostCode', '邮政编码', '315100', 7),
  ('CO', 'Address', '地址', '浙江省宁波市鄞州区工业园区纬三路18号', 8);
