# sample.tf: Terraform (HCL) for the golden test.
terraform {
  required_version = ">= 1.5"
  required_providers {
    aws = { source = "hashicorp/aws", version = "~> 5.0" }
  }
}

variable "instance_count" {
  type    = number
  default = 2 // two by default
}

/* A block
   comment */
locals {
  tags = merge(var.common_tags, { Name = "web-${terraform.workspace}" })
  ports = [for p in var.ports : p if p > 1024]
}

resource "aws_instance" "web" {
  count         = var.instance_count
  ami           = data.aws_ami.ubuntu.id
  instance_type = count.index == 0 ? "t3.large" : "t3.micro"
  enabled       = true
  user_data     = <<-EOT
    #!/bin/bash
    echo "node ${count.index}" > /etc/motd
  EOT
  tags = local.tags
}

output "ips" {
  value = aws_instance.web[*].public_ip
  description = "%{ if var.instance_count > 1 }many%{ else }one%{ endif } IPs"
}

# A tab between a block type and its labels.
locals	{
  tabbed = true
}
